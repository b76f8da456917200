/*
 * Checks how one line of a morvane.dir file splits into a satellite name, a configuration name and
 * arguments, and how a whole file is searched for a satellite. The line tests call
 * parseMorvaneDirLine directly, while the file tests write a directory file and then call
 * lookupMorvaneDir. That lookup is given a root and a suffix letter but no path, so the ScratchDir
 * has to be in place before it runs. The last test pins down the name comparison that such a
 * lookup depends on.
 */
#include "station/morvane_dir.h"

#include <gtest/gtest.h>

#include <random>

#include "station/exit_info.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

using testing::ScratchDir;

TEST(MorvaneDirLine, NamesConfigurationsAndArguments)
{
    struct Case {
        const char* line;
        const char* name;
        const char* config;
        const char* arguments;
    };
    // Missing arguments come back as a single blank, not as an empty text. A closing quote ends
    // its field without any separator, so the last case still yields three fields, and what
    // follows the quoted arguments, the "c" here, is ignored.
    const Case cases[] = {
        {"AO-16 mvao16.cfg \"-x 4\"", "AO-16", "mvao16.cfg", "-x 4"},
        {"AO-16 mvao16.cfg", "AO-16", "mvao16.cfg", " "},
        {"AO-16,\tmvao16.cfg -x 4", "AO-16", "mvao16.cfg", " "},  // unquoted arguments are none
        {"AO-16 mvao16.cfg \"-x 4", "AO-16", "mvao16.cfg", " "},  // unclosed arguments
        {"AO-16 mvao16.cfg \"\"", "AO-16", "mvao16.cfg", " "},
        {"\"FUJI OSCAR 20\" mvfo20.cfg \"a, b\" c", "FUJI OSCAR 20", "mvfo20.cfg", "a, b"},
        {"\"FUJI OSCAR 20\"mvfo20.cfg\"-y\"", "FUJI OSCAR 20", "mvfo20.cfg", "-y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto entry = parseMorvaneDirLine(c.line);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->satelliteName, c.name);
        EXPECT_EQ(entry->configName, c.config);
        EXPECT_EQ(entry->arguments, c.arguments);
    }
}

TEST(MorvaneDirLine, SkipsCommentsEmptyUnclosedAndNameOnly)
{
    // A quoted name with nothing in it counts as no name, and a line of separators alone counts as
    // empty.
    for (const char* line : {"; AO-16 mvao16.cfg", "", "\"FUJI OSCAR 20 mvfo20.cfg", "AO-16", "\"\" mv.cfg", " \t,"})
        EXPECT_FALSE(parseMorvaneDirLine(line)) << line;
}

TEST(MorvaneDir, LooksUpBySatelliteRoot)
{
    ScratchDir dir;
    // Line ends are mixed on purpose. The unclosed quote in the third line must spoil that line
    // only and not swallow the valid OSCAR-13 entry after it.
    dir.write("morvane.dir",
              "AO-16 mvao16.cfg \"-x 4\"\n"
              "; OSCAR-13 commented.cfg\r\n"
              "\"OSCAR-13 mvo13.cfg\r\n"
              "OSCAR-13 mvo13.cfg\r\n"
              "OSCAR-13 later.cfg\r\n"
              "\"FUJI OSCAR 20\" mvfo20.cfg");
    auto ao16 = lookupMorvaneDir("AO-16", 0);
    ASSERT_TRUE(ao16);
    EXPECT_EQ(ao16->configName, "mvao16.cfg");
    EXPECT_EQ(ao16->arguments, "-x 4");
    auto oscar13 = lookupMorvaneDir("ar-13", 0);  // case ignored; the first match wins
    ASSERT_TRUE(oscar13);
    EXPECT_EQ(oscar13->configName, "mvo13.cfg");
    auto fuji = lookupMorvaneDir("AR~20", 0);  // the last line, without a line end
    ASSERT_TRUE(fuji);
    EXPECT_EQ(fuji->configName, "mvfo20.cfg");
    EXPECT_FALSE(lookupMorvaneDir("UO-22", 0));
    EXPECT_FALSE(lookupMorvaneDir("AO-16", 'B'));  // morvaneB.dir is missing

    // No piece of the overlong line may begin at "AO-16 x.cfg"; if one did, x.cfg would be the
    // first match and hide b.cfg.
    dir.write("morvaneB.dir", std::string(150, 'x') + " AO-16 x.cfg\r\nAO-16 b.cfg\r\n");
    auto suffixed = lookupMorvaneDir("AO-16", 'B');
    ASSERT_TRUE(suffixed);
    EXPECT_EQ(suffixed->configName, "b.cfg");  // the long line's rest reads as a line of its own
}

TEST(MorvaneDir, SurvivesJunk)
{
    ScratchDir dir;
    // The fixed seed gives the same 200 files on each run, so a failing sample can be repeated.
    std::mt19937 random(1995);
    // The zero byte needs the count constructor, because the literal "\0" would make an empty
    // string.
    const std::string pieces[] = {"\"", " ", "\t", ",", ";", "\r\n", "\n", std::string(1, '\0'), "AR-13", "x.cfg"};
    for (int sample = 0; sample < 200; ++sample) {
        std::string bytes;
        // Up to 39 pieces, or none for an empty file; about one in three is an arbitrary byte
        // instead of a listed piece.
        for (int n = static_cast<int>(random() % 40); n > 0; --n)
            bytes += random() % 3 ? pieces[random() % std::size(pieces)] : std::string(1, static_cast<char>(random()));
        dir.write("morvane.dir", bytes);
        auto entry = lookupMorvaneDir("AR-13", 0);
        // Finding nothing is a valid outcome for junk. An entry that is found must be complete,
        // and its arguments hold at least the blank.
        if (entry) {
            EXPECT_FALSE(entry->configName.empty());
            EXPECT_FALSE(entry->arguments.empty());
        }
    }
}

TEST(SatelliteRoot, MorvaneRootPassNameAndKeyAgree)
{
    // Root (last 5), pass name (last 6) and a morvane.dir name of the same
    // satellite all match; other satellites do not.
    EXPECT_TRUE(sameSatelliteRoot("AR-13", "CAR-13"));
    EXPECT_TRUE(sameSatelliteRoot("OSCAR-13", "ar-13"));
    // The last five characters are "AR 20" and "AR~20", so a tilde matches a blank.
    EXPECT_TRUE(sameSatelliteRoot("FUJI OSCAR 20", "AR~20"));
    EXPECT_TRUE(sameSatelliteRoot("AO-16", "ao-16"));
    EXPECT_FALSE(sameSatelliteRoot("AO-13", "AR-13"));
    // Two empty names do not match, although they are equal as text.
    EXPECT_FALSE(sameSatelliteRoot("", ""));
}

}  // namespace
}  // namespace quorvel::scheduler
