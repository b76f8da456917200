// The enclosure chooser's directory listing and its name rule.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/keyboard.h"
#include "messages/enclosure.h"
#include "support/command_test_support.h"

namespace quorvel::messages {
namespace {

// The second argument allows a path: drive colon, both slashes and the parent folder. Without it,
// only a bare file name passes.
TEST(SafeDosNames, RefusesWhatWouldActOnACommandLine)
{
    for (const char* name : {"notes.txt", "142530.msg", "A_B-C.1", "x"}) {
        EXPECT_TRUE(isSafeDosName(name, false)) << name;
    }
    for (const char* name : {"c:\\pb\\so50\\notes.txt", "..\\x", "pb/x"}) {
        EXPECT_TRUE(isSafeDosName(name, true)) << name;
        EXPECT_FALSE(isSafeDosName(name, false)) << name;
    }
    // Tested with paths allowed, the looser setting, so these are refused for what a command line
    // makes of them: switches, separators, redirection, wildcards, variables and control
    // characters. A dash is refused only in front, as A_B-C.1 above shows.
    for (const char* name :
         {"", "-r", "a b", "a>b", "a<b", "a|b", "\"a\"", "*.*", "a?", "%PATH%", "a;b", "a\tb", "a\x1b"}) {
        EXPECT_FALSE(isSafeDosName(name, true)) << name;
    }
}

class Listing : public testing::CommandFixture {
protected:
    // The names of the listing's rows 2 to 20 as one text per page shown.
    std::vector<std::string> namesOf(const std::string& shot) const
    {
        std::vector<std::string> names;
        std::size_t start = 0;
        for (int row = 1; row <= 21; ++row) {
            std::size_t end = shot.find('\n', start);
            // Row 1 holds the path. The 19 rows below have cells at columns 2, 15, 28, 41, 54 and
            // 67, which makes 114 names a page.
            if (row >= 2 && row <= 20)
                for (int column = 2; column < 79; column += 13) {
                    std::string cell = shot.substr(start + static_cast<std::size_t>(column) - 1, 12);
                    // On a blank cell find_last_not_of gives npos, and npos + 1 wraps to 0, so the
                    // whole cell is erased and skipped.
                    cell.erase(cell.find_last_not_of(' ') + 1);
                    if (!cell.empty()) names.push_back(cell);
                }
            start = end + 1;
        }
        return names;
    }
};

TEST_F(Listing, FoldersFirstThenFilesOnPagesOf114)
{
    for (int k = 0; k < 120; ++k) {
        // Numbered downwards, so that creation order cannot pass for sorting.
        char name[16];
        std::snprintf(name, sizeof name, "big/F%03d.TXT", 119 - k);
        dir.write(name, "");
    }
    for (const char* folder : {"big/zeta/x", "big/Alpha/x", "big/.hidden/x"}) dir.write(folder, "");
    keyboard.typeKey(' ');  // the page
    listDirectory(host, station.style, "BIG", "*.*");
    ASSERT_EQ(keyboard.shots.size(), 1u);
    std::string first = keyboard.shots.front();
    EXPECT_NE(first.find(" Path=BIG\\*.* "), std::string::npos);
    EXPECT_NE(first.find("...More Files, hit any key to Continue..."), std::string::npos);
    std::vector<std::string> page1 = namesOf(first);
    // The two visible folders and 112 files, f000 to f111, fill the page; the hidden folder takes
    // no cell. Folders show in capitals, files in small letters.
    ASSERT_EQ(page1.size(), 114u);
    EXPECT_EQ(page1[0], "ALPHA");
    EXPECT_EQ(page1[1], "ZETA");
    EXPECT_EQ(page1[2], "f000.txt");
    EXPECT_EQ(page1[113], "f111.txt");
    // The last page waits for no key and so leaves no shot; it is read from the screen itself.
    std::vector<std::string> page2 = namesOf(testing::screenText(screen));
    ASSERT_EQ(page2.size(), 8u);
    EXPECT_EQ(page2.front(), "f112.txt");
    EXPECT_EQ(page2.back(), "f119.txt");
}

TEST_F(Listing, NoFilesFoundAfterTheFolders)
{
    dir.write("empty/sub/x", "");
    listDirectory(host, station.style, "empty\\", "*.TXT");  // the mask matches no folder either
    EXPECT_EQ(screen.rowText(2, 2, 20), "No Files Found     ");
    listDirectory(host, station.style, "empty", "*.*");
    // The notice takes the next free cell: SUB fills the one at column 2, so the text begins at
    // column 15.
    EXPECT_EQ(screen.rowText(2, 2, 30), "SUB          No Files Found  ");
}

TEST_F(Listing, PathMaskAndAbortKeys)
{
    dir.write("a/one.txt", "");
    // F4 asks for the path, F5 for the mask and F3 gives up the whole message; the small-letter
    // one.txt still matches *.TXT.
    keyboard.typeKey(platform::key::kF4);
    keyboard.type("a\r");
    keyboard.typeKey(platform::key::kF5);
    keyboard.type("*.TXT\r");
    keyboard.typeKey(platform::key::kF3);
    std::string path;
    EXPECT_EQ(chooseEnclosure(host, station.style, path), EnclosureChoice::AbortMessage);
    EXPECT_NE(keyboard.shots.back().find(" Path=a\\*.TXT "), std::string::npos);
    EXPECT_NE(keyboard.shots.back().find("one.txt"), std::string::npos);
    EXPECT_EQ(commands.lines, std::vector<std::string>{"del dir.txt"});

    keyboard.typeKey(platform::key::kF2);  // no file name: no enclosure
    path = "a";
    EXPECT_EQ(chooseEnclosure(host, station.style, path), EnclosureChoice::NoEnclosure);
}

}  // namespace
}  // namespace quorvel::messages
