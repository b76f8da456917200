// Case folding; see case_blind.h.
#include "text/case_blind.h"

#include <algorithm>
#include <cctype>

namespace quorvel::text {

// Folds and compares text byte by byte, with the string functions built on upperChar and
// lowerChar. Those two convert to unsigned char first, because toupper and tolower are undefined
// for negative values other than EOF, which a signed char can hold. Text of different lengths is
// never equal.
char upperChar(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

char lowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string upperCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upperChar);
    return out;
}

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerChar);
    return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerChar(x) == lowerChar(y); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    // The length test must come first: with a longer suffix the subtraction would wrap around and
    // substr would throw.
    return text.size() >= suffix.size() && equalIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace quorvel::text
