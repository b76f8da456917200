// Reading element files in both forms, choosing the file, keporder.txt and
// the look-up by name.
#include <gtest/gtest.h>

#include <string>

#include "station/element_files.h"
#include "station/kep_loader.h"
#include "station/kep_order.h"
#include "support/child_scripts.h"
#include "support/element_text.h"
#include "support/scratch_dir.h"
#include "support/test_data.h"

namespace quorvel::orbit {
namespace {

using testing::ScratchDir;
using testing::twoLineSet;
using testing::withChecksum;

// The readers under test take DOS-style names, such as the drive and backslash patterns used
// further down, so a sample file's host path is converted before it is handed over.
std::string dataFile(const char* name) { return testing::testDataDosName(name); }

TEST(TwoLineFile, ReadsRealFilesOfEveryEra)
{
    // Index picks the one set whose name is compared. In the 1994 file it is the first set, so the
    // set that fails its checksum must not shift it. In the 2024 file it is set 66, whose name
    // reaches the 19-character limit: "polytech-universe 3" is exactly 19 long.
    struct Case {
        const char* file;
        int count;
        std::size_t index;
        const char* name;
    } cases[] = {
        {"tle-amateur-1994.txt", 19, 0, "ao13sm"},                // short names; ARSENE fails its checksum
        {"tle-amateur-2001.txt", 32, 0, "ao-10"},                 // names padded to 24 columns, LF
        {"tle-amateur-2024.txt", 73, 66, "polytech-universe 3"},  // padded, CR LF, name cut to 19
        {"tle-amsat-bulletin-2026.txt", 97, 96, "lilium-4"},      // bulletin text around the sets
    };
    for (const Case& c : cases) {
        KepTable table;
        // The returned number and table.count must agree, since callers may use either one. Each
        // case has its own table, so no count carries over from the previous file.
        EXPECT_EQ(readTwoLineFile(table, dataFile(c.file), 0), c.count) << c.file;
        EXPECT_EQ(table.count, c.count) << c.file;
        EXPECT_EQ(table.sets[c.index].name, c.name) << c.file;
    }
}

TEST(TwoLineFile, FillsEveryFieldFromItsColumns)
{
    KepTable table;
    ASSERT_EQ(readTwoLineFile(table, dataFile("tle-amateur-2024.txt"), 0), 73);
    // The values below are those of the file's first set, each cut from fixed columns, so a reader
    // that is off by one column fails on several fields at once.
    const KepSet& ao7 = table.sets[0];
    EXPECT_EQ(ao7.name, "oscar 7 (ao-7)");
    EXPECT_EQ(ao7.catalogNumber, "07530");
    // The epoch stays in its YYDDD.fraction form: 24337.46733355 is day 337 of 2024, December 2,
    // at about 11:13 UT. Turning it into a day number is left to epochDayNumber.
    EXPECT_DOUBLE_EQ(ao7.epoch, 24337.46733355);
    EXPECT_DOUBLE_EQ(ao7.decayRate, -0.00000032);
    EXPECT_DOUBLE_EQ(ao7.inclination, 101.9895);
    EXPECT_DOUBLE_EQ(ao7.raan, 333.7593);
    EXPECT_DOUBLE_EQ(ao7.eccentricity, 0.0012355);
    EXPECT_DOUBLE_EQ(ao7.argPerigee, 122.5279);
    EXPECT_DOUBLE_EQ(ao7.meanAnomaly, 45.7987);
    EXPECT_DOUBLE_EQ(ao7.meanMotion, 12.53683294);
    EXPECT_EQ(ao7.epochRev, 29012);
    // A two-line set carries neither a beacon frequency nor a display mode, so both stay 0 after
    // the read.
    EXPECT_EQ(ao7.beaconMHz, 0.0);
    EXPECT_EQ(ao7.displayMode, 0);
}

TEST(TwoLineFile, NameLinesCountUpToTwentyFourVisibleCharacters)
{
    // Two limits meet here. A line counts as a name only up to 24 characters, trailing blanks left
    // out, and the stored name keeps the first 19 of them. One visible character too many costs
    // the whole set, because its data lines then follow no name: the count is 0, not 1 with a cut
    // name.
    struct Case {
        std::string nameLine;
        int count;
        const char* name;
    } cases[] = {
        {"EIGHTEEN-CHARS-XYZ", 1, "eighteen-chars-xyz"},
        {"NINETEEN-CHARS-ABCD", 1, "nineteen-chars-abcd"},
        {"TWENTY-FOUR-CHARACTERS-X", 1, "twenty-four-charact"},
        {"PADDED NAME             ", 1, "padded name"},
        {"TWENTY-FOUR-CHARACTERS-X      ", 1, "twenty-four-charact"},
        {"TWENTY-FIVE-CHARACTERS-XY", 0, ""},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("keps.txt", twoLineSet(c.nameLine));
        KepTable table;
        EXPECT_EQ(readTwoLineFile(table, "keps.txt", 0), c.count) << c.nameLine;
        // With a count of 0 the first entry was never filled, so its name says nothing about the
        // reader.
        if (c.count) {
            EXPECT_EQ(table.sets[0].name, c.name);
        }
    }
}

TEST(TwoLineFile, LastLineWithoutLineEndStillGivesItsSet)
{
    ScratchDir dir;
    std::string text = twoLineSet("AO-7", 7530) + twoLineSet("AO-10", 14129);
    // This takes off only the final newline, so the last data line is complete but ends with the
    // file. The revolution number checked below sits right before the checksum at that line's end
    // and would suffer first if the tail were dropped.
    text.pop_back();
    dir.write("keps.txt", text);
    KepTable table;
    ASSERT_EQ(readTwoLineFile(table, "keps.txt", 0), 2);
    EXPECT_EQ(table.sets[1].catalogNumber, "14129");
    EXPECT_EQ(table.sets[1].epochRev, 29012);
}

TEST(TwoLineFile, EccentricityHasAnImpliedDecimalPoint)
{
    ScratchDir dir;
    dir.write("keps.txt", twoLineSet("AO-13", 19216, "0012345"));
    KepTable table;
    ASSERT_EQ(readTwoLineFile(table, "keps.txt", 0), 1);
    // The field holds seven digits without a point, so "0012345" means 12345 / 10000000 =
    // 0.0012345.
    EXPECT_DOUBLE_EQ(table.sets[0].eccentricity, 0.0012345);
}

TEST(TwoLineFile, SetWithBadChecksumIsSkippedAndTheNextTakesItsPlace)
{
    std::string bad = twoLineSet("UO-11", 14781);
    std::size_t line2End = bad.size() - 1;
    // Adding 1, with 9 going to 0, gives a character that is still a digit but never the right
    // one. The set is therefore refused for its sum and not for a foreign character.
    bad[line2End - 1] = bad[line2End - 1] == '9' ? '0' : static_cast<char>(bad[line2End - 1] + 1);
    ScratchDir dir;
    dir.write("keps.txt", twoLineSet("AO-7", 7530) + bad + twoLineSet("AO-10", 14129));
    KepTable table;
    ASSERT_EQ(readTwoLineFile(table, "keps.txt", 0), 2);
    EXPECT_EQ(table.sets[0].name, "ao-7");
    // The skipped set leaves no gap: AO-10 moves up to entry 1 and the count is 2.
    EXPECT_EQ(table.sets[1].name, "ao-10");
}

TEST(TwoLineChecksum, CountsDigitsAndMinusSignsOnly)
{
    // The sum of the digits, plus 1 for each minus sign, is 152 in these 68 characters, so the
    // checksum put in column 69 is 2, the sum's last digit. Text after that column is not looked
    // at.
    std::string line = withChecksum("1 07530U 74089B   24337.46733355 -.00000032  00000+0  92103-4 0  999");
    EXPECT_TRUE(twoLineChecksumOk(line));
    EXPECT_TRUE(twoLineChecksumOk(line + "trailing text"));
    // Without column 69 there is no digit to compare, so a line of 68 characters fails.
    EXPECT_FALSE(twoLineChecksumOk(line.substr(0, 68)));
    line[40] = '+';  // the '0' of ".00000032": a plus sign counts 0 like it
    EXPECT_TRUE(twoLineChecksumOk(line));
    // The sum falls from 152 to 151, which asks for a 1 where the line still has its 2.
    line[33] = ' ';  // the minus sign counted 1
    EXPECT_FALSE(twoLineChecksumOk(line));
}

TEST(ElementFiles, NamesFollowDisplaySatelliteCapsInBothForms)
{
    ScratchDir dir;
    // The mixed case in the files matters: neither setting can pass by copying the name as it
    // stands.
    dir.write("keps.txt", twoLineSet("Ao-13"));
    dir.write("keps.vrb", "Satellite: Ao-13\nCatalog number: 19216\n");
    for (int caps : {0, 1}) {
        KepTable table;
        readTwoLineFile(table, "keps.txt", caps);
        EXPECT_EQ(table.sets[0].name, caps ? "AO-13" : "ao-13");
        readVerboseFile(table, "keps.vrb", caps);
        EXPECT_EQ(table.sets[0].name, caps ? "AO-13" : "ao-13");
        // Recasing works on the names already in the table, so a changed setting needs no second
        // read of the file.
        recaseKepNames(table, !caps);
        EXPECT_EQ(table.sets[0].name, caps ? "ao-13" : "AO-13");
    }
}

TEST(ElementFiles, GarbageNeverCrashesAndAtMost99SetsAreRead)
{
    std::string binary;
    // 7919 is odd, so its multiples run through all 256 byte values before they repeat. The 4096
    // bytes hold each value 16 times, zero bytes and line ends among them.
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) % 256));
    std::string longLines;
    // Some of these lines start with 1 and others with 2, as data lines do, but at 500 characters
    // they are far longer than a set's lines.
    for (int i = 0; i < 20; ++i) longLines += std::string(500, static_cast<char>('0' + i % 3)) + "\n";
    std::string cut = twoLineSet("AO-7") + twoLineSet("AO-10", 14129).substr(0, 60);
    std::string many, manyVerbose;
    for (int i = 0; i < 200; ++i) {
        many += twoLineSet("SAT" + std::to_string(i), 10000 + i);
        manyVerbose += "Satellite: SAT" + std::to_string(i) + "\nEpoch time: " + std::to_string(86000 + i) + "\n";
    }
    struct Case {
        const char* label;
        std::string text;
        int twoLineCount;
        int verboseCount;
    } cases[] = {
        {"binary", binary, 0, 0},  {"500-character lines", longLines, 0, 0}, {"set cut in the middle", cut, 1, 0},
        {"200 sets", many, 99, 0}, {"200 verbose sets", manyVerbose, 0, 99}, {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("keps.txt", c.text);
        KepTable table;
        EXPECT_EQ(readTwoLineFile(table, "keps.txt", 0), c.twoLineCount) << c.label;
        // The same table is passed on with the first reader's sets still in it. In the "200 sets"
        // case it holds 99, yet the verbose reader must answer 0, so its count starts afresh and
        // is not added to the old one.
        EXPECT_EQ(readVerboseFile(table, "keps.txt", 0), c.verboseCount) << c.label;
    }
}

TEST(VerboseFile, ReadsTheRealBulletin)
{
    KepTable table;
    ASSERT_EQ(readVerboseFile(table, dataFile("keps-verbose-1986.txt"), 0), 12);
    // The second set is checked because its fields can only be right if the first set's lines were
    // closed off at the next "Satellite:" line.
    const KepSet& oscar10 = table.sets[1];
    EXPECT_EQ(oscar10.name, "oscar-10");
    EXPECT_EQ(oscar10.catalogNumber, "14129");
    EXPECT_DOUBLE_EQ(oscar10.epoch, 86227.98835107);
    EXPECT_DOUBLE_EQ(oscar10.inclination, 26.7434);
    EXPECT_DOUBLE_EQ(oscar10.raan, 64.6760);
    EXPECT_DOUBLE_EQ(oscar10.eccentricity, 0.6027703);
    EXPECT_DOUBLE_EQ(oscar10.argPerigee, 135.9438);
    EXPECT_DOUBLE_EQ(oscar10.meanAnomaly, 292.2412);
    EXPECT_DOUBLE_EQ(oscar10.meanMotion, 2.05873278);
    EXPECT_DOUBLE_EQ(oscar10.decayRate, -7.9e-07);
    EXPECT_EQ(oscar10.epochRev, 2387);
    EXPECT_DOUBLE_EQ(oscar10.semiMajorAxis, 26104.013);
    EXPECT_DOUBLE_EQ(table.sets[0].beaconMHz, 145.825);
}

TEST(VerboseFile, KeywordRules)
{
    ScratchDir dir;
    dir.write("keps.vrb",
              "Catalog number: 11111\n"    // before the first set: ignored
              "satellite: RS 10 extra\n"   // the name ends at its first blank
              "CATALOG NUMBER: 1812999\n"  // cut to 5 characters
              "Element set: 925\n"
              "Checksum: 4321\n"
              "Satellite: AO-13\n"
              "Mean motion: 2.097\n");
    KepTable table;
    // Entry 1 is filled before the read to show which leftovers survive. AO-13 gives no
    // inclination, so 57.0 stays, while the display mode is set back to 0 for every set read. A
    // caller that wants no old values must pass a fresh table.
    table.sets[1].inclination = 57.0;  // a field the set does not give keeps what the entry held
    table.sets[1].displayMode = 2;
    ASSERT_EQ(readVerboseFile(table, "keps.vrb", 0), 2);
    EXPECT_EQ(table.sets[0].name, "rs");
    EXPECT_EQ(table.sets[0].catalogNumber, "18129");
    EXPECT_EQ(table.sets[0].checksum, 4321);
    EXPECT_EQ(table.sets[1].name, "ao-13");
    EXPECT_DOUBLE_EQ(table.sets[1].meanMotion, 2.097);
    EXPECT_DOUBLE_EQ(table.sets[1].inclination, 57.0);
    EXPECT_EQ(table.sets[1].displayMode, 0);
}

TEST(VerboseFile, SetsPastTheLimitLeaveTheLastSetAlone)
{
    std::string text;
    for (int i = 0; i < 101; ++i)
        text += "Satellite: SAT" + std::to_string(i) + "\nMean motion: " + std::to_string(i + 1) + "\n";
    ScratchDir dir;
    dir.write("keps.vrb", text);
    KepTable table;
    ASSERT_EQ(readVerboseFile(table, "keps.vrb", 0), 99);
    EXPECT_EQ(table.sets[98].name, "sat98");
    // Entry 98 must keep its own 99.0. If the fields of the two sets past the limit still went to
    // the last entry, it would end up with 100 or 101.
    EXPECT_DOUBLE_EQ(table.sets[98].meanMotion, 99.0);
}

TEST(PickElementFile, TakesTheGreatestMatchingNameWithThePatternsFolder)
{
    ScratchDir dir;
    dir.write("orbs120n.ele", twoLineSet("AO-7"));
    dir.write("orbs121n.ele", twoLineSet("AO-10"));
    // This is the greatest name in the folder, but its x stands where the pattern asks for an n,
    // so it must not be chosen.
    dir.write("orbs999x.ele", "");
    dir.write("keps/ORBS122N.ELE", "");
    KepTable table;
    pickElementFile(table, "orbs???n.ele");
    EXPECT_EQ(table.currentKepFile, "orbs121n.ele");
    pickElementFile(table, "keps\\orbs???n.ele");
    // The chosen name is the pattern's folder joined to the file's name as it is spelled on disk,
    // which is why the capitals appear although the pattern is in small letters.
    EXPECT_EQ(table.currentKepFile, "keps\\ORBS122N.ELE");
    pickElementFile(table, "nothing*.ele");
    // A pattern that matches nothing leaves the earlier choice in place instead of clearing it.
    EXPECT_EQ(table.currentKepFile, "keps\\ORBS122N.ELE");
}

// Names are compared as DOS listed them, whatever their case on the host:
// character-code order alone would put "orbs121n.ele" after "ORBS122N.ELE".
TEST(PickElementFile, ComparesNamesCaseFolded)
{
    ScratchDir dir;
    dir.write("orbs121n.ele", "");
    dir.write("ORBS122N.ELE", "");
    dir.write("Orbs120n.ele", "");
    KepTable table;
    pickElementFile(table, "orbs???n.ele");
    EXPECT_EQ(table.currentKepFile, "ORBS122N.ELE");
}

TEST(LoadKepSets, LoadsOncePerRunUnlessForced)
{
    ScratchDir dir;
    KepTable table;
    KepSettings settings;
    EXPECT_EQ(loadKepSets(table, settings, false), KepLoadResult::NoKepSets);
    dir.write("orbs120n.ele", twoLineSet("AO-7") + twoLineSet("AO-10", 14129));
    EXPECT_EQ(loadKepSets(table, settings, false), KepLoadResult::NoKepSets);  // a failed first load is not retried
    EXPECT_EQ(loadKepSets(table, settings, true), KepLoadResult::Loaded);
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(loadKepSets(table, settings, false), KepLoadResult::AlreadyLoaded);

    // These two lines are enough for the verbose reader, which twoLineKeps = 0 selects. The order
    // file then shows that loading also applies keporder.txt: ao-10 comes second in the element
    // file and first in the table.
    dir.write("orbs121n.ele", "Satellite: UO-11\nSatellite: AO-10\n");
    dir.write("keporder.txt", "ao-10\n");
    settings.twoLineKeps = 0;
    EXPECT_EQ(loadKepSets(table, settings, true), KepLoadResult::Loaded);
    EXPECT_EQ(table.currentKepFile, "orbs121n.ele");
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.sets[0].name, "ao-10");

    dir.write("orbs122n.ele", "no sets here\n");
    // The new file has the greatest name and is chosen, though it holds no set. The load reports
    // that and does not fall back on the older files.
    EXPECT_EQ(loadKepSets(table, settings, true), KepLoadResult::NoKepSets);
}

// An element file on a drive without a mapping is not found, whatever lies
// at the host path the name would have meant: the window then says BAD.
TEST(LoadKepSets, ElementFileOnADriveWithoutAMappingIsNotFound)
{
    ScratchDir dir;
    dir.write("keps/orbs120n.ele", twoLineSet("AO-7"));
    KepSettings settings;
    settings.kepFileName = "q:\\keps\\orbs???n.ele";
    KepTable table;
    {
        // No value means the variable is unset while this block lasts, even if the machine running
        // the tests defines it. The block ends before the mapping below is made, so the two
        // settings do not overlap.
        testing::ScopedEnv none("QUORVEL_DRIVE_Q", std::nullopt);
        EXPECT_EQ(loadKepSets(table, settings, true), KepLoadResult::NoKepSets);
    }
    testing::ScopedEnv mapped("QUORVEL_DRIVE_Q", dir.path().string());
    EXPECT_EQ(loadKepSets(table, settings, true), KepLoadResult::Loaded);
    // The mapping is used only to reach the file. The table keeps the DOS name with its drive
    // letter.
    EXPECT_EQ(table.currentKepFile, "q:\\keps\\orbs120n.ele");
}

KepTable tableOf(std::initializer_list<const char*> names)
{
    KepTable table;
    for (const char* name : names) table.sets[static_cast<std::size_t>(table.count++)].name = name;
    return table;
}

// Each entry becomes "name:mode", parted by blanks, so one string comparison checks both order and
// modes.
std::string namesOf(const KepTable& table)
{
    std::string names;
    for (int i = 0; i < table.count; ++i)
        names += table.sets[static_cast<std::size_t>(i)].name + ":" +
                 std::to_string(table.sets[static_cast<std::size_t>(i)].displayMode) + (i + 1 < table.count ? " " : "");
    return names;
}

// Each line that names a set exchanges it with the entry at the current position and moves the
// position on by one. For "ao-1" then "fo-20", the first line takes ao, since "ao-1" begins with
// that name, and swaps it with uo-11. The second swaps fo-20 with uo-11, now at position 1, giving
// ao, fo-20, ao-1, rs 10, uo-11.
TEST(KepOrder, OrdersByExchangeAndSetsDisplayModes)
{
    struct Case {
        const char* label;
        std::string order;
        std::string expected;
    } cases[] = {
        {"a line naming AO-1 also names AO; the first at or after the position is taken", "AO-1 2\n",
         "ao:2 uo-11 ao-1 rs 10 fo-20"},
        {"a quoted name may hold a blank", "\"RS 10\" 2\n", "rs 10:2 ao ao-1 uo-11 fo-20"},
        {"lines naming nothing and comments keep the position", "; comment naming ao\nXYZ 5\n\nfo-20\nUO-11 3\n",
         "fo-20 uo-11:3 ao-1 rs 10 ao"},
        {"an exchange moves the entry that stood at the position; ao-1 names ao first", "ao-1\nfo-20\n",
         "ao fo-20 ao-1 rs 10 uo-11"},
        {"a quote left open runs to the end of the line", "\"rs 10\n", "rs 10 ao ao-1 uo-11 fo-20"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("keporder.txt", c.order);
        KepTable table = tableOf({"uo-11", "ao", "ao-1", "rs 10", "fo-20"});
        applyKepOrder(table);
        std::string names = namesOf(table);
        // Mode 0 is dropped from the text, so the expected strings show a mode only where the
        // order file set one.
        for (std::size_t at; (at = names.find(":0")) != std::string::npos;) names.erase(at, 2);
        EXPECT_EQ(names, c.expected) << c.label;
    }
}

TEST(KepOrder, MissingFileChangesNothingAndWrittenFileQuotesBlanks)
{
    ScratchDir dir;
    KepTable table = tableOf({"uo-11", "rs 10"});
    applyKepOrder(table);
    EXPECT_EQ(namesOf(table), "uo-11:0 rs 10:0");
    ASSERT_TRUE(writeKepOrder(table));
    // A name with a blank is written in quotes, because the order reader would otherwise end the
    // name at the blank.
    EXPECT_EQ(dir.read("keporder.txt"), "uo-11\r\n\"rs 10\"\r\n");
}

TEST(FindKepSet, FirstEntryWhoseNameBeginsWithTheText)
{
    KepTable table = tableOf({"uo-11", "ao-10", "ao-1", "rs 10"});
    // The match runs the other way from keporder.txt: here the set's name must begin with the
    // text. "AO-1" therefore finds ao-10 at index 1, although the exact name follows at index 2.
    EXPECT_EQ(findKepSet(table, "AO-1"), 1);
    // A blank at the end of the text is part of it, and no name here goes on with one.
    EXPECT_EQ(findKepSet(table, "ao-1 "), -1);
    EXPECT_EQ(findKepSet(table, "RS 1"), 3);
    EXPECT_EQ(findKepSet(table, "fo-20"), -1);
    table.count = 1;
    EXPECT_EQ(findKepSet(table, "ao"), -1);  // entries past the count are never reached
}

}  // namespace
}  // namespace quorvel::orbit
