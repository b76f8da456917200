// Whether the process's terminal can carry the display at all.
#include "platform/terminal_check.h"

#include <gtest/gtest.h>
namespace quorvel::platform {
namespace {

TEST(TerminalCheck, SaysWhatIsMissingInOneLine)
{
    const TerminalFacts good{true, true, "xterm", true, true};
    struct Case {
        const char* what;
        TerminalFacts facts;
        const char* missing;  // nullptr: the display may open
    };
    const Case cases[] = {
        {"a described terminal", good, nullptr},
        {"no terminal at all", {false, false, "", false, false}, "standard input and output are not a terminal"},
        {"input from a file", {false, true, "xterm", true, true}, "standard input is not a terminal"},
        {"output to a pipe", {true, false, "xterm", false, false}, "standard output is not a terminal"},
        {"TERM unset", {true, true, "", false, false}, "TERM is not set"},
        {"TERM=dumb", {true, true, "dumb", true, false}, "TERM=dumb cannot place text on the screen"},
        {"dumb without a description", {true, true, "dumb", false, false}, "TERM=dumb cannot place text on the screen"},
        {"a printing terminal", {true, true, "lpr", true, false}, "TERM=lpr cannot place text on the screen"},
        {"unknown TERM", {true, true, "vt9000", false, false}, "TERM=vt9000 is not in the terminal database"},
    };
    for (const Case& c : cases) {
        std::string shortfall = terminalShortfall(c.facts);
        if (c.missing == nullptr) {
            EXPECT_EQ(shortfall, "") << c.what;
            continue;
        }
        EXPECT_EQ(shortfall,
                  std::string("Quorvel needs a terminal of at least 80 x 25 cells on standard input and output: ") +
                      c.missing)
            << c.what;
        EXPECT_EQ(shortfall.find('\n'), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace quorvel::platform
