// Element-file fields; see field_text.h.
#include "orbit/field_text.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace quorvel::orbit {

namespace {

// Reads numbers and words out of element-file text. The helpers each move an index past blanks,
// digits or a sign and return the new position, and the readers chain them to find where a number
// ends. Returned views point into the caller's text, which must outlive them.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::size_t skipBlanks(std::string_view text, std::size_t pos = 0)
{
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    return pos;
}

// Sets any but never clears it, so decimalValue can share one flag across the point: "5." and ".5"
// count, "." does not.
std::size_t skipDigits(std::string_view text, std::size_t pos, bool& any)
{
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
        any = true;
    }
    return pos;
}

std::size_t skipSign(std::string_view text, std::size_t pos)
{
    return pos < text.size() && (text[pos] == '+' || text[pos] == '-') ? pos + 1 : pos;
}

}  // namespace

std::string_view columnText(std::string_view line, std::size_t first, std::size_t last)
{
    // A first of 0 would wrap in first - 1; substr itself clips a last beyond the end.
    if (first == 0 || first > line.size() || last < first) return {};
    return line.substr(first - 1, last - first + 1);
}

double decimalValue(std::string_view text)
{
    std::size_t start = skipBlanks(text);
    std::size_t pos = skipSign(text, start);
    bool digits = false;
    pos = skipDigits(text, pos, digits);
    if (pos < text.size() && text[pos] == '.') pos = skipDigits(text, pos + 1, digits);
    if (!digits) return 0.0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        bool exponentDigits = false;
        std::size_t end = skipDigits(text, skipSign(text, pos + 1), exponentDigits);
        // An exponent without digits is left out, so "12e+" reads as 12.
        if (exponentDigits) pos = end;
    }
    // strtod sees only the scanned span, so "0x1F" gives 0.
    std::string number(text.substr(start, pos - start));
    return std::strtod(number.c_str(), nullptr);
}

std::int32_t integerValue(std::string_view text)
{
    std::size_t pos = skipBlanks(text);
    bool negative = pos < text.size() && text[pos] == '-';
    pos = skipSign(text, pos);
    std::int64_t value = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        value = value * 10 + (text[pos] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow. A negative limit is held
        // as +2147483648 and negated at the return.
        if (value > INT32_MAX) {
            value = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string_view firstWord(std::string_view text)
{
    std::size_t start = skipBlanks(text);
    std::size_t end = start;
    while (end < text.size() && !isBlank(text[end])) ++end;
    return text.substr(start, end - start);
}

}  // namespace quorvel::orbit
