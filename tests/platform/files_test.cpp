/*
 * Exercises the file layer on real files, from DOS wildcards and case-blind names to line reading,
 * file stamps and replacing a file in one step. A ScratchDir has to be made before the first bare
 * name, since it becomes the working folder and so makes "log.txt" in a call and in dir.read the
 * same file. Written bytes are checked through dir.read, so a mistake shared by the layer's own
 * writing and reading would still show.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/child_scripts.h"
#include "support/scratch_dir.h"

namespace quorvel::platform {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;

TEST(Files, OpenFileClosesOnceAndTellsWhetherTheWritesGotThrough)
{
    ScratchDir dir;
    {
        OpenFile file("log.txt", "ab");
        ASSERT_TRUE(file);
        writeText(file.get(), "one\n");
        EXPECT_TRUE(file.close());
        EXPECT_FALSE(file.get());
        EXPECT_FALSE(file.close());  // closed already
    }
    EXPECT_EQ(dir.read("log.txt"), "one\r\n");
    {
        OpenFile file("log.txt", "rb");  // a write to a file opened for reading fails
        ASSERT_TRUE(file);
        // The result of fputs is dropped, so the failure reaches the caller only through close(),
        // which has to take an earlier write error into account and not just the closing itself.
        std::fputs("two", file.get());
        EXPECT_FALSE(file.close());
    }
    EXPECT_EQ(dir.read("log.txt"), "one\r\n");
    EXPECT_FALSE(OpenFile("missing.txt", "rb"));
}

TEST(Files, WildcardsFollowDosRules)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"orbs???n.ele", "orbs120n.ele", true},
        {"orbs???n.ele", "ORBS121N.ELE", true},
        {"orbs???n.ele", "orbs12n.ele", false},
        {"orbs???n.ele", "orbs1200n.ele", false},
        {"orbs???n.ele", "orbs120n.elx", false},
        {"*.*", "README", true},
        {"*.*", "pass.txt", true},
        {"pg*.cfg", "PG1.CFG", true},
        {"pg*.cfg", "pg.cfg", true},
        {"pg*.cfg", "pb1.cfg", false},
        {"*.xul", "A.XUL", true},
        {"*.xul", "a.xul.bak", false},
        {"pass.tx?", "pass.tx", true},
        {"*", "pass.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// Patterns whose stars could share a long name in very many ways; a matcher
// that tries every share never finishes these.
TEST(Files, ManyStarsAgainstALongNameStillGiveTheDosAnswer)
{
    // Twelve pairs of *a can be laid over sixty a's in about 1.4 million million ways, and with a
    // b at the end of the pattern all of them fail.
    const std::string name(60, 'a');
    std::string stars;
    for (int i = 0; i < 12; ++i) stars += "*a";
    struct Case {
        std::string pattern;
        std::string name;
        bool matches;
    };
    const Case cases[] = {
        {stars + "b", name, false},
        {stars, name, true},
        {stars + "?", name, true},
        {stars + "*b*", name + "b" + name, true},
        {stars + ".*a*a*a*a*a*a*a*b", name + "." + name, false},
        {stars + ".*a*a*a*a*a*a*a*?", name + "." + name, true},
        {"*?*?*?*?*?*?*?*?*?*?*?", std::string(10, 'a'), true},  // '?' takes nothing once the name ends
    };
    for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(Files, DirectorySearchSortsAndTellsKindsApart)
{
    ScratchDir dir;
    for (const char* name : {"orbs121n.ele", "orbs120n.ele", "orbs120x.ele", ".orbs122n.ele", "notes"})
        dir.write(name, "x");
    std::filesystem::create_directory(dir.path() / "orbs999n.ele");

    std::vector<std::string> names;
    for (const FoundFile& f : findFiles("orbs???n.ele")) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"orbs120n.ele", "orbs121n.ele"}));

    ASSERT_EQ(findFiles("ORBS???N.ELE", FindKind::Directories).size(), 1u);
    EXPECT_TRUE(findFiles("orbs999n.ele", FindKind::Directories)[0].directory);
    EXPECT_EQ(findFiles("*.*").size(), 4u);  // the hidden file and the folder are left out
    EXPECT_EQ(findFiles("*.*", FindKind::FilesAndHidden).size(), 5u);
    // Four plain files, the hidden one and the folder make six; the . and .. entries are not
    // reported.
    EXPECT_EQ(findFiles("*.*", FindKind::Everything).size(), 6u);
}

TEST(Files, NamesAreFoundWhateverTheirCase)
{
    ScratchDir dir;
    dir.write("Station/PG1.CFG", "pg settings");
    std::FILE* file = openFile("station\\pg1.cfg", "r");
    ASSERT_NE(file, nullptr);
    std::string line;
    EXPECT_TRUE(readLine(file, line, 99));
    EXPECT_EQ(line, "pg settings");
    std::fclose(file);

    EXPECT_EQ(hostPath("STATION\\new.txt"), "Station/new.txt");  // a new file keeps the case given
    EXPECT_EQ(findFiles("station\\pg*.cfg").size(), 1u);
    EXPECT_TRUE(isDirectory("STATION"));
    EXPECT_FALSE(fileExists("station\\pg2.cfg"));
}

TEST(Files, DriveLettersMapThroughTheEnvironment)
{
    ScratchDir dir;
    dir.write("root/PB/Mail.OUT", "m");
    ScopedEnv drive("QUORVEL_DRIVE_C", (dir.path() / "root").string());
    ScopedEnv none("QUORVEL_DRIVE_Q", std::nullopt);
    EXPECT_EQ(hostPath("c:\\pb\\mail.out"), (dir.path() / "root/PB/Mail.OUT").string());
    // Without a backslash the name starts from C:'s current folder. The process is working outside
    // root/ here, and the drive's root is then used.
    EXPECT_EQ(hostPath("C:pb"), (dir.path() / "root/PB").string());
    EXPECT_EQ(findFiles("C:\\PB\\*.out").size(), 1u);
    EXPECT_EQ(hostPath("q:\\nowhere\\x.txt"), "");  // an unmapped drive reaches nothing
    EXPECT_TRUE(findFiles("q:\\*.*").empty());
    EXPECT_EQ(openFile("q:\\x.txt", "wb"), nullptr);
}

TEST(Files, LongLinesAreReadInPiecesOfTheLimit)
{
    struct Case {
        std::string bytes;
        std::size_t limit;
        std::vector<std::string> lines;
    };
    // A piece that fills the limit also takes the line end right behind it, or abcd with CR LF at
    // limit 4 would give an extra empty line. A limit of 0 works as 1, so each call still moves
    // on. The string with a leading NUL needs its length given, as the literal alone would make it
    // empty.
    const Case cases[] = {
        {"abcdef\n", 4, {"abcd", "ef"}},
        {"abcd\r\nxy", 4, {"abcd", "xy"}},  // exactly the limit: one line, then the last without an end
        {"abcd\nxy\n", 4, {"abcd", "xy"}},
        {"a\rb\r\n\n", 9, {"a\rb", ""}},  // a lone CR is a character
        {"abcd\ref", 4, {"abcd", "ef"}},  // a lone CR right at the limit ends the line
        {std::string("\0\xff\x1a\n", 4), 9, {std::string("\0\xff\x1a", 3)}},
        {"", 9, {}},
        {"xyz", 0, {"x", "y", "z"}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("in.txt", c.bytes);
        std::FILE* file = openFile("in.txt", "rb");
        std::vector<std::string> lines;
        std::string line;
        while (readLine(file, line, c.limit)) lines.push_back(line);
        std::fclose(file);
        EXPECT_EQ(lines, c.lines) << c.bytes;
    }
}

TEST(Files, TextIsWrittenWithCrLfAndFieldsLittleEndian)
{
    ScratchDir dir;
    std::FILE* file = openFile("out.txt", "wb");
    writeText(file, "one\ntwo\r\n");
    std::string fields;
    putI16(fields, -2);
    putI32(fields, 0x01020304);
    EXPECT_TRUE(writeAll(file, fields));
    std::fclose(file);
    EXPECT_EQ(dir.read("out.txt"), std::string("one\r\ntwo\r\n\xfe\xff\x04\x03\x02\x01", 16));

    file = openFile("OUT.TXT", "rb");
    // Each of the two lines takes 3 letters and 2 end bytes, the CR LF already in the second not
    // being doubled, so the fields start at byte 10.
    std::fseek(file, 10, SEEK_SET);
    std::int16_t small = 0;
    std::int32_t large = 0;
    EXPECT_TRUE(readI16(file, small));
    EXPECT_TRUE(readI32(file, large));
    EXPECT_FALSE(readI16(file, small));  // nothing left
    std::fclose(file);
    // The read that failed at the end of the file left the earlier value in place.
    EXPECT_EQ(small, -2);
    EXPECT_EQ(large, 0x01020304);
}

TEST(Files, StampHoldsAttributeDosTimeSizeAndName)
{
    ScratchDir dir;
    dir.write("Kep.Txt", std::string(1000, 'k'));
    // 2024-03-05 10:20:30 UTC; the tests run with TZ=UTC.
    std::filesystem::last_write_time("Kep.Txt", std::filesystem::file_time_type::clock::from_sys(
                                                    std::chrono::sys_seconds(std::chrono::seconds(1709634030))));
    FileStamp stamp{};
    ASSERT_TRUE(takeFileStamp("kep.txt", stamp));
    // The layout is that of DOS's find-first result: attribute at 21, time at 22, date at 24, size
    // at 26, name from 30. 0x20 is the archive bit.
    EXPECT_EQ(stamp[21], 0x20);
    // DOS counts seconds in twos, so 30 is stored as 15; its years start at 1980, so 2024 is 44.
    EXPECT_EQ(stamp[22] | stamp[23] << 8, (10 << 11) | (20 << 5) | 15);
    EXPECT_EQ(stamp[24] | stamp[25] << 8, (44 << 9) | (3 << 5) | 5);
    EXPECT_EQ(getI32(&stamp[26]), 1000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stamp[30])), "KEP.TXT");
    EXPECT_FALSE(takeFileStamp("missing.txt", stamp));
    // A failure wipes the stamp, so the values of the earlier file cannot be taken for those of
    // the missing one.
    EXPECT_EQ(stamp, FileStamp{});
}

// Lists with the standard library instead of findFiles, so that a temporary file left behind shows
// even when its name starts with a dot. The iterator gives no fixed order, hence the sort.
std::vector<std::string> folderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Until commit the old file is all there is; after it, the new one under the
// name the file had (found whatever its case), with the old one's permissions.
TEST(Files, ReplacementShowsTheOldFileOrTheNewOneAndNothingElse)
{
    ScratchDir dir;
    dir.write("TRACK.BAT", "old");
    ::chmod("TRACK.BAT", 0640);
    {
        // The block ends without a commit, so the destructor has to remove the temporary file.
        FileReplacement unfinished("track.bat");
        ASSERT_TRUE(unfinished.opened());
        EXPECT_TRUE(unfinished.write("half"));
    }
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"TRACK.BAT"});
    EXPECT_EQ(dir.read("TRACK.BAT"), "old");

    std::string failure = "not cleared";
    EXPECT_TRUE(replaceFile("track.bat", "new", &failure));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"TRACK.BAT"});
    EXPECT_EQ(dir.read("TRACK.BAT"), "new");
    struct stat st {};
    ASSERT_EQ(::stat("TRACK.BAT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // The folder gone does not exist, so even the temporary file, a dotted name beside the target,
    // cannot be created; the message names that file and the system's reason.
    EXPECT_FALSE(replaceFile("gone/track.bat", "new", &failure));
    EXPECT_EQ(failure, std::string("creating gone/.track.bat.tmp: ") + std::strerror(ENOENT));
}

TEST(Files, ReplacementKeepsTheOldFileUnderTheBackUpName)
{
    ScratchDir dir;
    ReplaceNames names{"pass.tmp", "pass.bak"};
    dir.write("pass.bak", "older");
    auto replace = [&](std::string_view bytes) {
        FileReplacement file("pass.txt", names);
        return file.write(bytes) && file.commit();
    };
    EXPECT_TRUE(replace("first"));  // nothing to keep: the previous back-up goes all the same
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"pass.txt"});
    EXPECT_TRUE(replace("second"));
    EXPECT_EQ(dir.read("pass.bak"), "first");
    EXPECT_EQ(dir.read("pass.txt"), "second");
    EXPECT_FALSE(dir.exists("pass.tmp"));
}

}  // namespace
}  // namespace quorvel::platform
