// How command text is cut into words: the first word and the rest, a batch
// file's parameters (%1..%9) the way DOS cut them, and a program's
// arguments the way a shell would, so that quoted text with blanks inside
// reaches the program whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/case_blind.h"

namespace quorvel::platform {

std::vector<std::string> splitAtBlanks(std::string_view text);  // blanks and tabs separate

bool isBlank(char c);  // blank or tab
using text::lowerCase;
bool hasWildcard(std::string_view name);  // '*' or '?'
std::string_view trimLeft(std::string_view text);
// Blanks off both ends, and a line end that closes a command line (as a
// program may hand one over).
std::string_view trimCommand(std::string_view text);
// The first blank-separated word of text; rest gets what follows it.
std::string_view firstWord(std::string_view text, std::string_view* rest = nullptr);
// The blank-separated words that are not switches ("/y").
std::vector<std::string> nonSwitchWords(std::string_view text);

// Where the quoted section that opens at text[at] (a double or single
// quote) closes: the next quote of the same kind. npos when it has no
// partner; such a quote is an ordinary character.
std::size_t closingQuote(std::string_view text, std::size_t at);

// Batch parameters: separated by blanks, tabs, ',', ';' and '='; a quoted
// section (its quotes kept) is never cut.
std::vector<std::string> splitBatchParameters(std::string_view text);

// Program arguments: separated by blanks and tabs; text inside a pair of
// double or single quotes belongs to one argument with its blanks kept and
// the quotes removed ('DIR: Up-To-Date  AUTO: Idle' is one argument).
std::vector<std::string> splitProgramArguments(std::string_view text);

}  // namespace quorvel::platform
