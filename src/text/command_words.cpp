// Cutting command tails into words; see command_words.h.
#include "text/command_words.h"

#include <cctype>

namespace quorvel::platform {

namespace {

// Cuts command text into words and trims it. splitAtBlanks ignores quotes, while cutWords asks
// closingQuote for the partner of each quote so that separators between the two do not split. The
// functions returning a string_view point into the caller's text, which must outlive the result;
// those returning vectors copy.
bool isQuote(char c) { return c == '"' || c == '\''; }

// Cuts text at the separators; a paired quote's section stays in its word,
// with its quotes kept or dropped.
std::vector<std::string> cutWords(std::string_view text, std::string_view separators, bool keepQuotes)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty, so that a pair of quotes with nothing inside still counts
    // as a word when quotes are dropped.
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (separators.find(c) != std::string_view::npos) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        // A quote without a partner is an ordinary character, so don't stays one word.
        std::size_t close = isQuote(c) ? closingQuote(text, i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            word.push_back(c);
            continue;
        }
        // For x"a b"y the word is x"a b"y with quotes kept and xa by with them dropped.
        std::size_t from = keepQuotes ? i : i + 1;
        std::size_t to = keepQuotes ? close + 1 : close;
        word.append(text.substr(from, to - from));
        i = close;
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace

// Runs of blanks yield no empty words.
std::vector<std::string> splitAtBlanks(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = text.size();
        words.emplace_back(text.substr(start, end - start));
        pos = end;
    }
    return words;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool hasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string_view trimLeft(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trimCommand(std::string_view text)
{
    text = trimLeft(text);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

// The rest keeps its leading blank: "copy a b" gives "copy" and " a b".
std::string_view firstWord(std::string_view text, std::string_view* rest)
{
    text = trimLeft(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    if (rest) *rest = text.substr(end);
    return text.substr(0, end);
}

std::vector<std::string> nonSwitchWords(std::string_view text)
{
    std::vector<std::string> words = splitAtBlanks(text);
    // Reading word[0] relies on splitAtBlanks giving no empty words.
    std::erase_if(words, [](const std::string& word) { return word[0] == '/'; });
    return words;
}

// Gives npos both when there is no quote at this position and when it has no partner of the same
// kind.
std::size_t closingQuote(std::string_view text, std::size_t at)
{
    if (at >= text.size() || !isQuote(text[at])) return std::string_view::npos;
    return text.find(text[at], at + 1);
}

// Here a,b=c gives three words; splitProgramArguments leaves it as one.
std::vector<std::string> splitBatchParameters(std::string_view text) { return cutWords(text, " \t,;=", true); }

std::vector<std::string> splitProgramArguments(std::string_view text) { return cutWords(text, " \t", false); }

}  // namespace quorvel::platform
