// The decisions made before and while the display is shown: whether the
// process's terminal can carry it at all, and when the terminal is too small
// for the 80 x 25 cells.
#include "platform/terminal_check.h"

#include <gtest/gtest.h>

#include "platform/terminal_screen.h"

namespace quorvel::platform {
namespace {

TEST(TerminalCheck, SaysWhatIsMissingInOneLine)
{
    // Field order: input is a terminal, output is a terminal, TERM, TERM is in the database, the
    // cursor can be placed. Each failing case below departs from this one.
    const TerminalFacts good{true, true, "xterm", true, true};
    struct Case {
        const char* what;
        TerminalFacts facts;
        const char* missing;  // nullptr: the display may open
    };
    // Several facts can fail at once, yet one reason is given, so the rows also fix the
    // precedence. Output to a pipe is named before the missing description, an empty TERM before
    // the database lookup, and dumb without a description is reported as unable to place text, not
    // as unknown.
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
        // A null reason means success, which is an empty string. The continue is needed because
        // the comparison below appends c.missing to a std::string, which must not be given a null
        // pointer.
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

TEST(TerminalCheck, SizeNoticeOnlyBelowEightyByTwentyFive)
{
    struct Case {
        int columns, rows;
        const char* notice;
    };
    // Exactly 80 x 25 is enough, and either dimension falling short brings the notice: 200 x 10
    // fails on rows alone, however wide it is.
    for (const Case& c :
         {Case{80, 25, ""}, Case{132, 50, ""}, Case{80, 24, "terminal is 80 x 24, Quorvel needs 80 x 25"},
          Case{79, 25, "terminal is 79 x 25, Quorvel needs 80 x 25"},
          Case{200, 10, "terminal is 200 x 10, Quorvel needs 80 x 25"},
          Case{1, 1, "terminal is 1 x 1, Quorvel needs 80 x 25"}})
        EXPECT_EQ(sizeNotice(c.columns, c.rows), c.notice) << c.columns << " x " << c.rows;
}

}  // namespace
}  // namespace quorvel::platform
