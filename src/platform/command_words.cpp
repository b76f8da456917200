// Cutting command tails into words; see command_words.h.
#include "platform/command_words.h"

namespace quorvel::platform {

namespace {

bool isQuote(char c) { return c == '"' || c == '\''; }

// Cuts text at the separators; a paired quote's section stays in its word,
// with its quotes kept or dropped.
std::vector<std::string> cutWords(std::string_view text, std::string_view separators, bool keepQuotes)
{
    std::vector<std::string> words;
    std::string word;
    // Tracked apart from word.empty(), because a quoted pair with nothing inside, its quotes
    // dropped, still counts as a word: a "" b gives three words, the middle one empty.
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
        // A quote may open in the middle of a word: with quotes dropped, a"b c"d becomes the
        // single word ab cd.
        std::size_t close = isQuote(c) ? closingQuote(text, i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            word.push_back(c);
            continue;
        }
        std::size_t from = keepQuotes ? i : i + 1;
        std::size_t to = keepQuotes ? close + 1 : close;
        word.append(text.substr(from, to - from));
        // Stops on the closing quote, which ++i then steps over; otherwise it would be taken as
        // the opening of another section.
        i = close;
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace

std::size_t closingQuote(std::string_view text, std::size_t at)
{
    if (at >= text.size() || !isQuote(text[at])) return std::string_view::npos;
    // Quotes of the other kind are passed over, so "it's" closes at its second double quote.
    return text.find(text[at], at + 1);
}

std::vector<std::string> splitBatchParameters(std::string_view text) { return cutWords(text, " \t,;=", true); }

std::vector<std::string> splitProgramArguments(std::string_view text) { return cutWords(text, " \t", false); }

}  // namespace quorvel::platform
