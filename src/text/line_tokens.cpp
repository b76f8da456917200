// Tokens of satellite lines; see line_tokens.h.
#include "text/line_tokens.h"

#include <algorithm>

namespace quorvel::scheduler {

// Cuts a line into a leading name and the tokens after it. Both functions move the one position
// held in Tokens, so the name is read first and its nextSeparators are handed to the next() call
// that follows.
std::string_view Tokens::next(std::string_view separators)
{
    std::size_t start = line.find_first_not_of(separators, pos);
    if (start == std::string_view::npos) {
        pos = line.size();
        return {};
    }
    std::size_t end = line.find_first_of(separators, start);
    if (end == std::string_view::npos) end = line.size();
    // The separator that ended the token is used up with it; the min keeps pos within the line
    // when the token ran to its end.
    pos = std::min(end + 1, line.size());
    return line.substr(start, end - start);
}

std::optional<LeadingName> readLeadingName(Tokens& tokens)
{
    LeadingName leading{{}, kFieldSeparators};
    std::string_view line = tokens.line;
    if (!line.empty() && line[0] == '"') {
        std::size_t close = line.find('"', 1);
        if (close == std::string_view::npos) return std::nullopt;
        leading.name = line.substr(1, close - 1);
        leading.nextSeparators = kAfterQuoteSeparators;
        tokens.pos = close + 1;
    } else {
        leading.name = tokens.next(kFieldSeparators);
    }
    if (leading.name.empty()) return std::nullopt;
    return leading;
}

}  // namespace quorvel::scheduler
