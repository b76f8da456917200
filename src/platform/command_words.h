// How a command line's tail is cut into words: a batch file's parameters
// (%1..%9) the way DOS cut them, and a program's arguments the way a shell
// would, so that quoted text with blanks inside reaches the program whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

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
