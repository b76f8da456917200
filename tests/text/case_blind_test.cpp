#include "text/case_blind.h"

#include <gtest/gtest.h>

namespace quorvel::text {
namespace {

// Only ASCII letters fold; other bytes (CP437 letters, digits, signs) stay.
TEST(CaseBlind, FoldsAsciiLettersOnly)
{
    EXPECT_EQ(upperCase("orbs122n.ele \x81\x9a 9_z"), "ORBS122N.ELE \x81\x9a 9_Z");
    EXPECT_EQ(lowerCase("ORBS122N.ELE \x81\x9a 9_Z"), "orbs122n.ele \x81\x9a 9_z");
    EXPECT_EQ(upperChar('@'), '@');
    EXPECT_EQ(lowerChar('['), '[');
}

TEST(CaseBlind, Comparisons)
{
    struct Case {
        std::string_view a, b;
        bool equal, starts, ends;
    };
    const Case cases[] = {
        {"PB.BAT", "pb.bat", true, true, true},
        {"Path=C:\\PB", "PATH", false, true, false},
        {"run.Bat", ".bat", false, false, true},
        {"bat", ".bat", false, false, false},  // shorter than the tail
        {"", "", true, true, true},
        {"A@", "a`", false, false, false},  // '@' and '`' are not a case pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(equalIgnoringCase(c.a, c.b), c.equal);
        EXPECT_EQ(startsWithIgnoringCase(c.a, c.b), c.starts);
        EXPECT_EQ(endsWithIgnoringCase(c.a, c.b), c.ends);
    }
}

}  // namespace
}  // namespace quorvel::text
