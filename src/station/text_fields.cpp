// Field readers for the schedule's text files; see text_fields.h.
#include "station/text_fields.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"

namespace quorvel::scheduler {

bool readTextLine(std::FILE* file, std::string& line)
{
    if (!platform::readLine(file, line, kTextLineLength)) return false;
    std::size_t zero = line.find('\0');
    if (zero != std::string::npos) line.resize(zero);
    return true;
}

std::string_view column(std::string_view line, std::size_t from, std::size_t length)
{
    // substr throws std::out_of_range when from lies past the end, so a short line is answered
    // with an empty view first.
    if (from >= line.size()) return {};
    return line.substr(from, length);
}

std::int32_t leadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // The index steps past either sign, but only a minus sets negative.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int32_t value = 0;
    // Later digits are stepped over without being added: 1234567890 reads as 123456789. Nine
    // digits reach at most 999999999, which fits 32 bits with either sign; leading zeros count
    // among the nine.
    for (int digits = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (digits++ < 9) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

}  // namespace quorvel::scheduler
