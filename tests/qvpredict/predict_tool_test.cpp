// qvpredict, run as the operator would in a station folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qvpredict/predict_tool.h"
#include "support/scratch_dir.h"

namespace quorvel::orbit {
namespace {

using testing::ScratchDir;

// What one run leaves behind: its exit code and the whole text of each stream, kept apart so that
// a test can also demand that a failed run prints nothing to the output.
struct PredictRun {
    int code;
    std::string out;
    std::string err;
};

// Takes the stream over: it is read from its start and then closed, so each stream can be drained
// once only. Closing is also what deletes a file made by tmpfile.
std::string drain(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    // The character stays an int until it has been compared, since as a char the byte 0xFF could
    // pass for EOF and cut the text short.
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

// Runs the tool inside the test process with two temporary files as its streams. Without settings
// the defaults apply, which is what gives the default station's site.
PredictRun predict(const std::vector<std::string>& args, const PredictSettings& settings = {})
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The run has to be over before the return line drains the streams, as draining closes them.
    int code = runPredict(args, settings, out, err);
    return {code, drain(out), drain(err)};
}

// Reads numbers up to the first word that is not one. Line ends count as blanks, so a text of
// several lines gives one long list: a size of 10 for a whole output also proves that it holds a
// single state line.
std::vector<double> fields(const std::string& line)
{
    std::istringstream in(line);
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
}

// Puts a data file into the scratch folder under the name the test's command will use. It is read
// as binary so that its line ends arrive unchanged.
void copyData(const ScratchDir& dir, const char* name, const std::string& as)
{
    std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    dir.write(as, text.str());
}

TEST(Predict, StatePrintsOneLinePerTimeWithTheStationsSite)
{
    ScratchDir dir;
    // The name has digits where the first command below has question marks, so that run also
    // covers finding the file by a pattern; the later one names it in full.
    copyData(dir, "tle-amateur-2024.txt", "orbs337n.ele");
    // The default station; numbers from reference_orbit.py.
    PredictRun run = predict({"state", "orbs???n.ele", "OSCAR 7", "1733144280", "2024-12-02T12:00:00Z"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::istringstream lines(run.out);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    std::vector<double> a = fields(first), b = fields(second);
    ASSERT_EQ(a.size(), 10u);
    ASSERT_EQ(b.size(), 10u);
    // The numbers are compared with a tolerance elsewhere; this one checks the text itself: ten
    // digits of time, a space, the azimuth with six decimals and a space make 22 characters.
    EXPECT_EQ(first.substr(0, 22), "1733144280 338.092318 ");
    EXPECT_NEAR(a[2], 47.00709795, 1e-6);
    EXPECT_NEAR(a[3], 1839.2734271351, 1e-5);
    EXPECT_EQ(a[9], 11);
    // The second time was given as a date, but the line still starts with calendar seconds:
    // 1733140800 is 2024-12-02 12:00:00 UTC.
    EXPECT_EQ(b[0], 1733140800);
    EXPECT_NEAR(b[3], 14113.2752413711, 1e-5);
    EXPECT_EQ(second.substr(second.size() - 13), " 0.000000 137");

    PredictSettings amsterdam;
    amsterdam.site = {52.37, 4.89, 1999};
    run = predict({"state", "orbs337n.ele", "phase 3b", "1733109300"}, amsterdam);
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<double> c = fields(run.out);
    ASSERT_EQ(c.size(), 10u);
    EXPECT_NEAR(c[1], 237.4819352813, 1e-6);
    EXPECT_NEAR(c[2], 39.4960852183, 1e-6);
    EXPECT_NEAR(c[3], 36410.4509167096, 1e-5);
}

// --downlink fills the doppler column for that frequency from the same range
// rate; --table reads the same figures with a heading, date-times and units.
TEST(Predict, DownlinkFillsTheDopplerColumnAndTableLabelsTheSameFigures)
{
    ScratchDir dir;
    copyData(dir, "tle-amateur-2024.txt", "keps.txt");
    PredictRun plain = predict({"state", "keps.txt", "OSCAR 7", "1733144280"});
    // Here the option stands before the command and in the table run below after the arguments;
    // both places must work.
    PredictRun tuned = predict({"--downlink", "145950000", "state", "keps.txt", "OSCAR 7", "1733144280"});
    ASSERT_EQ(tuned.code, 0) << tuned.err;
    std::vector<double> a = fields(plain.out), b = fields(tuned.out);
    ASSERT_EQ(b.size(), 10u);
    EXPECT_EQ(a[8], 0);                                      // no beacon in a two-line set
    // Column 4 is the range rate in km/s, and a growing range lowers the frequency, hence the
    // minus. One km/s is 145950000 / 299792.5, about 487 Hz, so an error of 1 m/s in the printed
    // rate moves the result by about 0.49 Hz, just within the tolerance.
    EXPECT_NEAR(b[8], -145950000.0 * b[4] / 299792.5, 0.5);  // the range rate as printed, to 1 m/s
    for (std::size_t i : {0u, 1u, 2u, 3u, 4u, 9u}) EXPECT_EQ(a[i], b[i]) << i;

    PredictRun table = predict({"state", "keps.txt", "OSCAR 7", "1733144280", "--table", "--downlink", "145950000"});
    ASSERT_EQ(table.code, 0) << table.err;
    std::istringstream lines(table.out);
    std::string heading, units, row;
    std::getline(lines, heading);
    std::getline(lines, units);
    std::getline(lines, row);
    // Searching backwards from position 0 can match at the very start only, so this is a test for
    // a prefix.
    EXPECT_EQ(heading.rfind("UTC                 Local                azimuth elevation", 0), 0u) << heading;
    EXPECT_NE(units.find("km/s"), std::string::npos);
    EXPECT_EQ(row.rfind("2024-12-02 12:58:00 2024-12-02 12:58:00   338.09     47.01", 0), 0u) << row;  // TZ=UTC

    PredictRun passes = predict({"--table", "passes", "keps.txt", "OSCAR 7", "1733140800", "1733227200"});
    ASSERT_EQ(passes.code, 0) << passes.err;
    EXPECT_EQ(passes.out.rfind("AOS UTC             AOS local           LOS UTC ", 0), 0u) << passes.out;
    // The end of the heading and the start of the first row are sought as one text, so nothing may
    // stand between them.
    EXPECT_NE(passes.out.find("min:s\n2024-12-0"), std::string::npos) << passes.out;

    // A frequency of zero, an option without its value and a misspelt option all count as wrong
    // use.
    for (const auto& args : {std::vector<std::string>{"--downlink", "0", "state", "keps.txt", "OSCAR 7", "0"},
                             std::vector<std::string>{"state", "keps.txt", "OSCAR 7", "0", "--downlink"},
                             std::vector<std::string>{"--tabel", "state", "keps.txt", "OSCAR 7", "0"}})
        EXPECT_EQ(predict(args).code, 2) << args[0];
}

TEST(Predict, VerboseFormFollowsTwoLineKeps)
{
    ScratchDir dir;
    copyData(dir, "keps-verbose-1986.txt", "kepler.dat");
    PredictSettings sydney;
    // Zero selects the verbose form of the element file. No --downlink is given, so the doppler
    // figure in column 8 comes without the operator naming a frequency, unlike the two-line set
    // above, where it is 0.
    sydney.twoLineKeps = 0;
    sydney.site = {-33.9, 151.2, 40};
    PredictRun run = predict({"state", "kepler.dat", "OSCAR-10", "524620800"}, sydney);
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<double> v = fields(run.out);
    ASSERT_EQ(v.size(), 10u);
    EXPECT_NEAR(v[3], 17715.4325185433, 1e-5);
    EXPECT_NEAR(v[8], 1241.4345112218, 1e-3);
}

// A failed run is one line and exit code 1; a wrong use is one line, the
// usage, and exit code 2.
TEST(Predict, ErrorsAreOneLineAndWrongUsesShowTheUsage)
{
    ScratchDir dir;
    copyData(dir, "tle-amateur-2024.txt", "keps.txt");
    // The expected usage is taken from the tool's own text, so rewording it does not break the
    // cases; only its place after the error line is fixed here.
    const std::string usage(kPredictAbout.usage);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{"state", "missing.txt", "AO", "0"}, 1, "qvpredict: no element file missing.txt\n"},
        {{"state", "keps.txt", "XX-99", "0"}, 1, "qvpredict: satellite XX-99 not in keps.txt\n"},
        {{"passes", "keps.txt", "XX-99", "0", "86400"}, 1, "qvpredict: satellite XX-99 not in keps.txt\n"},
        {{"state", "keps.txt", "OSCAR 7", "soon"},
         2,
         "qvpredict: bad time soon (calendar seconds or YYYY-MM-DDTHH:MM:SSZ)\n" + usage},
        {{"state", "keps.txt"}, 2, "qvpredict: wrong number of arguments for state\n" + usage},
        {{"passes", "keps.txt", "AO-7", "0"}, 2, "qvpredict: wrong number of arguments for passes\n" + usage},
        {{"orbit", "keps.txt"}, 2, "qvpredict: unknown command orbit\n" + usage},
        {{}, 2, "qvpredict: no command\n" + usage},
    };
    for (const Case& c : cases) {
        PredictRun run = predict(c.args);
        EXPECT_EQ(run.code, c.code) << c.err;
        // The whole error text is compared, so an extra line fails the case as surely as a wrong
        // one.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

// Sets the model cannot follow: "no orbit" for the whole set; a set whose
// decay rate stops it two days after its epoch has none from then on.
TEST(Predict, SetWithoutUsableOrbitSaysNoOrbit)
{
    ScratchDir dir;
    // A mean motion of 0 never moves and an eccentricity of 1 is no closed orbit. The third set's
    // epoch is noon UTC on 2024-12-01; its mean motion falls by 7.75 a day from 15.5 and so
    // reaches zero after 15.5 / 7.75 = 2 days.
    dir.write("keps.txt",
              "Satellite: still\r\nMean motion: 0\r\n"
              "Satellite: open\r\nMean motion: 15.5\r\nEccentricity: 1\r\n"
              "Satellite: stops\r\nEpoch time: 24336.5\r\nInclination: 51.6\r\n"
              "Mean motion: 15.5\r\nDecay rate: -7.75\r\n");
    PredictSettings verbose;
    verbose.twoLineKeps = 0;
    for (const char* name : {"still", "open"}) {
        for (const auto& args : {std::vector<std::string>{"state", "keps.txt", name, "1733140800"},
                                 std::vector<std::string>{"passes", "keps.txt", name, "1733140800", "1733227200"}}) {
            PredictRun run = predict(args, verbose);
            EXPECT_EQ(run.code, 1) << name;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, std::string("qvpredict: no orbit for ") + name + " in keps.txt\n");
        }
    }
    // The two times lie one and four days after the epoch, on either side of the stop. One time
    // without an orbit is an ordinary line of output, so the exit code stays 0.
    PredictRun run = predict({"state", "keps.txt", "stops", "1733140800", "1733400000"}, verbose);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 11), "1733140800 ");
    EXPECT_EQ(run.out.substr(run.out.find('\n') + 1), "1733400000 no orbit\n");
}

TEST(Predict, PassesPrintOneLinePerPassWithTheSatellitesMinimumElevation)
{
    ScratchDir dir;
    copyData(dir, "tle-amateur-2024.txt", "keps.txt");
    // AO-7's first two passes after 2024-12-02 12:00 UTC (the second reaches 10 degrees).
    PredictRun run = predict({"passes", "keps.txt", "OSCAR 7", "1733140800", "1733151000"});
    ASSERT_EQ(run.code, 0) << run.err;
    // Each line has the start, the end, the middle and the highest elevation. The middle is
    // rounded down: (1733143751 + 1733145056) / 2 = 1733144403.5 is printed as 1733144403. The
    // second pass ends after the end time asked for and is still printed whole.
    EXPECT_EQ(run.out, "1733143751 1733145056 1733144403 58\n1733150625 1733151510 1733151067 10\n");

    PredictSettings picky;
    // The entry in small letters must apply to OSCAR 7, while the 30 degrees of the other
    // satellite must not: that limit would drop the second pass, which reaches 10.
    picky.minElevations = {{"UO-11", 30}, {"oscar 7", 5}};
    run = predict({"passes", "keps.txt", "OSCAR 7", "1733140800", "1733151000"}, picky);
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<double> first = fields(run.out);
    // Two passes of four numbers each, read across the line end.
    ASSERT_EQ(first.size(), 8u) << run.out;
    EXPECT_GT(first[0], 1733143751 + 30);  // later and earlier by the climb to 5 degrees
    EXPECT_LT(first[1], 1733145056 - 30);
}

TEST(Predict, InstantsAreCalendarSecondsOrIsoUtc)
{
    // Refused are a date without its Z, a day and hour that do not exist, a number too large for
    // 32 bits and an empty text. The seconds are compared for accepted texts only, so nothing is
    // promised about them after a refusal.
    struct Case {
        const char* text;
        bool ok;
        std::int32_t seconds;
    } cases[] = {
        {"1733140800", true, 1733140800},  {"2024-12-02T12:00:00Z", true, 1733140800},
        {"1970-01-01T00:00:00Z", true, 0}, {"-86400", true, -86400},
        {"2024-12-02T12:00:00", false, 0}, {"2024-02-30T25:00:00Z", false, 0},
        {"99999999999", false, 0},         {"", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t seconds = 0;
        EXPECT_EQ(parseInstant(c.text, seconds), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
}

}  // namespace
}  // namespace quorvel::orbit
