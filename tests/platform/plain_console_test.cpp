/*
 * Checks two pure conversions behind plain text output: filtering control bytes and mapping PC
 * colour numbers to ANSI sequences.
 */
#include <gtest/gtest.h>

#include "platform/plain_console.h"

namespace quorvel::platform {
namespace {

TEST(PlainConsole, FileTextCannotDriveTheTerminal)
{
    EXPECT_EQ(terminalSafe(std::string("a\x1b[2Jb\r\n\t\a\x7f\x9b", 12)), "a?[2Jb\r\n\t\a?\x9b");
    // The explicit length keeps the NUL inside the string; without it the text would end at x.
    EXPECT_EQ(terminalSafe(std::string("x\0y", 3)), "x?y");
}

TEST(PlainConsole, PcColoursToAnsi)
{
    EXPECT_EQ(ansiColor(7), "\x1b[37m");   // light grey
    EXPECT_EQ(ansiColor(15), "\x1b[97m");  // white
    // Blue and red trade bits between the numberings: 1 becomes 4 (34), 4 becomes 1 (31).
    EXPECT_EQ(ansiColor(1), "\x1b[34m");   // blue
    EXPECT_EQ(ansiColor(4), "\x1b[31m");   // red
    EXPECT_EQ(ansiColor(14), "\x1b[93m");  // yellow
}

}  // namespace
}  // namespace quorvel::platform
