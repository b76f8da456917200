// Checking a downloaded element file: the sets cut apart and read one by
// one, truncated and foreign text refused with the line it went wrong at,
// epochs checked, the station's satellites kept alone when the reader would
// lose some, the dated name the chooser picks, and the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "orbit/day_number.h"
#include "station/element_update.h"
#include "station/keps_settings.h"
#include "support/element_text.h"

namespace quorvel::orbit {
namespace {

using testing::twoLineSet;
using testing::twoLineSetAt;

// Midnight at the start of day 338 is 0.53 days after the sample sets' epoch, so their age in
// whole days is 0 and no epoch lies ahead of the clock.
const double kNow = epochDayNumber(24338.0);  // the day after the sets' epoch 24337.467

scheduler::PriorityTable priorities(std::initializer_list<const char*> names)
{
    scheduler::PriorityTable table;
    for (const char* name : names) {
        table.entries.emplace_back();
        table.entries.back().satName = name;
    }
    return table;
}

std::string testData(const char* name)
{
    // Binary mode hands over the file's line ends unchanged, so the code under test sees the same
    // bytes as in a download.
    std::ifstream file(std::string(QUORVEL_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Expected texts go through this because a prepared file is written with CR LF, whatever line ends
// the download had.
std::string withCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::string threeSets() { return twoLineSet("AO-7", 7530) + twoLineSet("FO-29", 24278) + twoLineSet("ISS", 25544); }

TEST(SplitElementSets, ReadsEverySetAndRefusesTextThatIsNoElementFileAtTheLineItGoesWrong)
{
    SplitSets good = splitElementSets("\r\n" + threeSets() + "\n\n", ElementForm::TwoLine, 0);
    ASSERT_EQ(good.error, "");
    ASSERT_EQ(good.sets.size(), 3u);
    EXPECT_EQ(good.sets[1].set.name, "fo-29");
    EXPECT_EQ(good.sets[1].set.catalogNumber, "24278");
    EXPECT_EQ(good.sets[2].firstLine, 8u);
    // A bulletin's words before, between and after the sets are passed over, as the reader passes them.
    SplitSets bulletin = splitElementSets(testData("tle-amsat-bulletin-2026.txt"), ElementForm::TwoLine, 0);
    EXPECT_EQ(bulletin.error, "");
    EXPECT_EQ(bulletin.sets.size(), 97u);
    SplitSets worded = splitElementSets(
        "QST de W1STR\n\n" + twoLineSet("AO-7", 7530) + "Next: FO-29\n" + twoLineSet("FO-29", 24278) + "/EX\n",
        ElementForm::TwoLine, 0);
    EXPECT_EQ(worded.error, "");
    EXPECT_EQ(worded.sets.size(), 2u);

    std::string sets = threeSets();
    std::string badSum = sets;
    badSum[sets.find("\n2 24278") + 69] ^= 1;  // the last digit of FO-29's line 2
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {sets.substr(0, sets.size() - 20), "truncated: line 9 is cut short"},
        {sets.substr(0, sets.find("\n2 25544") + 1), "truncated: the file ends inside a set, after line 8"},
        {sets.substr(0, sets.find("\n2 25544") + 1) + "\r\n\n", "truncated: the file ends inside a set, after line 8"},
        {badSum, "not an element file: line 6 fails its checksum"},
        {"AO-7\n\n" + sets.substr(5), "not an element file: line 2 names no satellite"},
        {"AO-7\n" + sets.substr(5, sets.find('\n', 5) - 4) + sets,
         "not an element file: line 2 is a data line outside a set"},
        {sets.substr(5), "not an element file: line 1 is a data line outside a set"},
        {"<!DOCTYPE html>\n<html><head><title>Moved</title></head></html>\n",
         "not an element file: line 1 is a web page's HTML"},
        {sets + "  <HTML>\n", "not an element file: line 10 is a web page's HTML"},
        {"", "not an element file: it holds no element set"},
        {std::string(300, 'x') + "\n", "not an element file: line 1 is longer than any line of an element file"},
        {std::string("\0\x01\xff\n1 2\n2 3\n", 12), "not an element file: line 2 is too short for line 1 of a set"},
    };
    for (const Case& c : cases) EXPECT_EQ(splitElementSets(c.text, ElementForm::TwoLine, 0).error, c.error) << c.text;
}

TEST(SplitElementSets, ReadsTheVerboseFormAndNamesTheFieldACutSetLacks)
{
    std::string file = testData("keps-verbose-1986.txt");
    SplitSets all = splitElementSets(file, ElementForm::Verbose, 1);
    ASSERT_EQ(all.error, "");
    ASSERT_GT(all.sets.size(), 2u);
    EXPECT_EQ(all.sets[0].set.name, "OSCAR-9");
    EXPECT_EQ(all.sets[1].firstLine, 22u);

    // The inner search finds oscar-10's heading and the outer one the first "Mean motion" after
    // it, so the file ends just before that field.
    std::string cut = file.substr(0, file.find("Mean motion", file.find("Satellite: oscar-10")));
    EXPECT_EQ(splitElementSets(cut, ElementForm::Verbose, 0).error,
              "truncated: the set of oscar-10 (line 22) has no mean motion");
    std::string holed = file;
    // Removing five letters keeps the line itself, so later line numbers stay the same. A missing
    // field in the last set reads as a cut file, but here more sets follow, so the same kind of
    // gap makes it no element file.
    holed.erase(holed.find("Inclination"), 5);  // oscar-9's inclination line no longer names it
    EXPECT_EQ(splitElementSets(holed, ElementForm::Verbose, 0).error,
              "not an element file: the set of oscar-9 (line 1) has no inclination");
    EXPECT_EQ(splitElementSets(threeSets(), ElementForm::Verbose, 0).error,
              "not an element file: it has no \"Satellite:\" line");
    // Only the first line is replaced, so the set is complete and the blank in its name is the one
    // thing wrong with it.
    SplitSets blank =
        splitElementSets("Satellite: CSS (TIANHE-1)\n" + file.substr(file.find('\n') + 1), ElementForm::Verbose, 0);
    EXPECT_FALSE(blank.sets[0].nameTaken);  // the reader takes "css" alone
}

TEST(CheckEpochs, AllowsTwoDaysAheadOfTheClockAndNothingThatIsNoDate)
{
    auto check = [](const char* epoch) {
        return checkEpochs(splitElementSets(twoLineSetAt("AO-7", 7530, epoch), ElementForm::TwoLine, 0).sets, kNow);
    };
    // The clock stands at day 338.0, so this epoch is 1.9 days ahead and passes, while 24341.0 is
    // 3.0 days ahead and fails.
    EXPECT_EQ(check("24339.90000000"), "");
    EXPECT_EQ(check("20001.00000000"), "");  // old, yet a date
    EXPECT_EQ(check("24341.00000000"), "the epoch of ao-7 (line 1) is 3.0 days ahead of the clock");
    // Days of the year run from 1, so day 0 is refused; so is day 367 below, as even a leap year
    // such as 2024 ends with 366.
    EXPECT_EQ(check("24000.50000000"), "the epoch of ao-7 (line 1) is no date");
    EXPECT_EQ(check("24367.00000000"), "the epoch of ao-7 (line 1) is no date");
}

// Set i has catalog number i and the name SAT-i, except the one at stationAt, which bears the
// station's name. Its place before or after the reader's limit of 99 can thus be chosen.
std::string manySets(int count, int stationAt, const std::string& stationName)
{
    std::string text;
    for (int i = 1; i <= count; ++i) text += twoLineSet(i == stationAt ? stationName : "SAT-" + std::to_string(i), i);
    return text;
}

TEST(PrepareElementFile, KeepsTheStationsOwnSetsWhenTheReaderWouldLoseSome)
{
    // 150 sets, the station's satellite the 130th: only its set is installed.
    PreparedElements many = prepareElementFile(manySets(150, 130, "RS-44"), ElementForm::TwoLine, 0,
                                               priorities({"RS-44", "SAT-1", "XW-2"}), kNow);
    ASSERT_EQ(many.error, "");
    EXPECT_TRUE(many.filtered);
    EXPECT_EQ(many.downloadedSets, 150);
    EXPECT_EQ(many.installedSets, 2);  // SAT-1 (the first set it finds, not SAT-10 ...) and RS-44
    // The sets kept stay in the download's order: SAT-1 comes first although the priority list
    // names RS-44 first.
    EXPECT_EQ(many.text, withCrLf(twoLineSet("SAT-1", 1) + twoLineSet("RS-44", 130)));
    // A station satellite without a set is reported here and is no error as long as another one
    // was found.
    EXPECT_EQ(many.absent, std::vector<std::string>{"XW-2"});
    EXPECT_EQ(many.age, 0);

    // A name line longer than the reader takes: cut to what it takes, so the set is found.
    std::string longName = "OSCAR 7 (AO-7) LONG NAME LINE";
    // Four sets are well within the limit. The file is filtered only because the 29-character name
    // line would make the reader lose the station's own set.
    PreparedElements named = prepareElementFile(threeSets() + twoLineSet(longName, 7531), ElementForm::TwoLine, 0,
                                                priorities({"oscar 7"}), kNow);
    ASSERT_EQ(named.error, "");
    EXPECT_TRUE(named.filtered);
    EXPECT_EQ(named.installedSets, 1);
    EXPECT_EQ(named.text.substr(0, named.text.find('\r')), longName.substr(0, 24));

    // Exactly 99 sets still fit, so nothing needs rewriting: the text stays empty and the count is
    // that of the download.
    PreparedElements asIs =
        prepareElementFile(manySets(99, 99, "RS-44"), ElementForm::TwoLine, 0, priorities({"RS-44"}), kNow);
    EXPECT_EQ(asIs.error, "");
    EXPECT_FALSE(asIs.filtered);
    EXPECT_EQ(asIs.text, "");
    EXPECT_EQ(asIs.installedSets, 99);
}

// A public source names its sets "SAUDISAT 1C (SO-50)": a station name that
// begins no set's name finds the set it designates (case-blind, "AO-07" as
// "AO-7") and the set is installed under the station's name, which the
// reader then finds.
TEST(PrepareElementFile, FindsASetByTheDesignatorInItsNameAndInstallsItUnderTheStationsName)
{
    std::string download = twoLineSet("OSCAR 7 (AO-7)", 7530) + twoLineSet("SAUDISAT 1C (SO-50)", 27607) +
                           twoLineSet("ISS (ZARYA)", 25544) + twoLineSet("RADFXSAT (FOX-1B)", 43017);
    // "ISS" already begins a set's name, so that set is not renamed. AO-91 has no set, because the
    // last one designates itself FOX-1B and no other name for it is looked up.
    PreparedElements prepared =
        prepareElementFile(download, ElementForm::TwoLine, 0, priorities({"so-50", "AO-07", "ISS", "AO-91"}), kNow);
    ASSERT_EQ(prepared.error, "");
    EXPECT_FALSE(prepared.filtered);
    // The renamings follow the order of the priority list, while the text below keeps the order of
    // the download.
    EXPECT_EQ(prepared.renamed, (std::vector<std::string>{"SAUDISAT 1C (SO-50) as so-50", "OSCAR 7 (AO-7) as AO-07"}));
    EXPECT_EQ(prepared.absent, std::vector<std::string>{"AO-91"});
    EXPECT_EQ(prepared.text, withCrLf(twoLineSet("AO-07", 7530) + twoLineSet("so-50", 27607) +
                                      twoLineSet("ISS (ZARYA)", 25544) + twoLineSet("RADFXSAT (FOX-1B)", 43017)));
    EXPECT_EQ(prepared.installedSets, 4);

    // The verbose form, and a designator that two station names would share goes to the first.
    std::string verbose = testData("keps-verbose-1986.txt");
    std::string named = verbose;
    // 19 is the length of "Satellite: oscar-10", so exactly the heading is replaced and the rest
    // of its line stays.
    named.replace(named.find("Satellite: oscar-10"), 19, "Satellite: AMSAT OSCAR 10 (AO-10)");
    // The clock is set one day after the newest epoch in this 1986 file; against kNow its sets
    // would be decades old.
    double newest = 0;
    for (const DownloadedSet& s : splitElementSets(named, ElementForm::Verbose, 0).sets)
        newest = std::max(newest, epochDayNumber(s.set.epoch));
    PreparedElements longForm =
        prepareElementFile(named, ElementForm::Verbose, 0, priorities({"ao-10", "AO-010"}), newest + 1);
    EXPECT_EQ(longForm.error, "");
    EXPECT_EQ(longForm.renamed, std::vector<std::string>{"AMSAT OSCAR 10 (AO-10) as ao-10"});
    EXPECT_EQ(longForm.absent, std::vector<std::string>{"AO-010"});
    // The line ends on both sides show that the new name replaced the whole heading, with nothing
    // of the long name left over.
    EXPECT_NE(longForm.text.find("\r\nSatellite: ao-10\r\n"), std::string::npos);

    // A designator needs a closed pair of brackets with text in it at the end of the name. None at
    // all, one left open, an empty pair and a pair at the front each give an empty result.
    for (const char* name : {"NAME", "NAME (", "NAME ()", "(A) B"}) EXPECT_EQ(designatorOf(name), "") << name;
    EXPECT_EQ(designatorOf(" JAS-2 ( FO-29 )  "), "FO-29");
}

TEST(PrepareElementFile, RefusesAFileWithoutTheStationsSatellitesOrTooOldForThem)
{
    EXPECT_EQ(prepareElementFile(threeSets(), ElementForm::TwoLine, 0, priorities({"RS-44", "XW-2"}), kNow).error,
              "no satellite of quorvel.pri in it");
    // The age is cut to whole days: 400 days after kNow the sets are 400.53 days old, reported as
    // 400.
    EXPECT_EQ(prepareElementFile(threeSets(), ElementForm::TwoLine, 0, priorities({"ISS"}), kNow + 400).error,
              "the newest set of quorvel.pri's satellites is 400 days old");
    // The clock is now at day 335.0 and the epoch 2.47 days ahead, past the two days allowed. The
    // message names ao-7, which the station does not work, so the epochs of other sets count as
    // well.
    EXPECT_EQ(prepareElementFile(threeSets(), ElementForm::TwoLine, 0, priorities({"ISS"}), kNow - 3).error,
              "the epoch of ao-7 (line 1) is 2.5 days ahead of the clock");
}

// A run of question marks takes as many digits from the end of 20261216 as it is long: three give
// 216, and nine are filled up with a leading zero to 020261216. The first star takes the whole
// date and a second one nothing. A pattern without wildcards is itself the name, and an empty one
// gives none.
TEST(ElementFileName, FillsTheWildcardsWithTheDateSoTheChooserTakesIt)
{
    struct Case {
        const char* pattern;
        std::optional<std::string> name;
    } cases[] = {
        {"orbs???n.ele", "orbs216n.ele"},
        {"keps\\*.txt", "keps\\20261216.txt"},
        {"/srv/keps/amsat*.*", "/srv/keps/amsat20261216."},
        {"k?????????.e", "k020261216.e"},
        {"nasa.all", "nasa.all"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(elementFileName(c.pattern, 2026, 12, 16), c.name) << c.pattern;
}

TEST(KepsSettings, TakesTheUrlAndFormWhateverTheirCaseAndIgnoresTheRest)
{
    scheduler::KepsSettings settings;
    EXPECT_TRUE(applyKepsSettingsLine("  URL = https://example.org/a.txt  ; mirror", settings));
    EXPECT_EQ(settings.url, "https://example.org/a.txt");
    EXPECT_TRUE(applyKepsSettingsLine("form=Verbose", settings));
    EXPECT_EQ(settings.form, ElementForm::Verbose);
    // Each of these must return false and leave the settings as they were; the last check of this
    // test confirms that "form=nasa" did not undo Verbose.
    for (const char* ignored : {"; url=http://other", "urlx=http://other", "url http://other", "form=nasa", ""})
        EXPECT_FALSE(applyKepsSettingsLine(ignored, settings)) << ignored;
    // The length, 14, is passed so that the zero byte and the b after it reach the parser. The
    // value ends at the zero byte.
    EXPECT_TRUE(applyKepsSettingsLine(std::string("url=http://a\0b", 14), settings));
    EXPECT_EQ(settings.url, "http://a");
    EXPECT_EQ(settings.form, ElementForm::Verbose);
}

}  // namespace
}  // namespace quorvel::orbit
