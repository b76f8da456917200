// Vantorel against fake drivers: the IT.INI line, the chain walk with and
// without FlipDRV, the question and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>

#include "flip/vantorel.h"
#include "support/fake_drivers.h"
#include "support/scratch_dir.h"
#include "tracking/driver_headers.h"

namespace quorvel::flip {
namespace {

using tracking::HandlerKind;

// What one run left behind: the code runVantorel returned and all it wrote, banner and question
// included.
struct Outcome {
    int exitCode;
    std::string output;
};

// Runs the program once with scripted answers. The drivers come by reference, so a flip mode set
// in one call is still there in the next; the input is a copy that this run uses up line by line.
Outcome vantorel(testing::FakeDrivers& drivers, std::vector<std::string> args, std::vector<std::string> input = {},
                 std::string instantTrack = {})
{
    Outcome run{0, {}};
    VantorelIo io;
    io.write = [&](std::string_view text) { run.output += text; };
    io.readLine = [&](std::string& line) {
        // Running out of scripted lines is the end of input, which the program must take as an
        // answer of its own and not wait on.
        if (input.empty()) return false;
        line = input.front();
        input.erase(input.begin());
        return true;
    };
    io.instantTrack = instantTrack;
    run.exitCode = runVantorel(args, drivers, io);
    return run;
}

const std::string kBanner = "Vantorel version 0.6\n";
const std::string kQuestion = "I can't find FlipDRV.  Shall I proceed anyway? (y/N) ";

TEST(VantorelIni, KeyLineGivesTheVector)
{
    struct Case {
        const char* line;
        bool found;
        int vector;
    };
    // The value is hexadecimal with or without 0x, and only its low byte counts: 163 is read as
    // 0x163 and gives 0x63. The key must match in case and in full, and blanks around it and the
    // equals sign are allowed. A line that is refused says nothing about the vector, so that is
    // compared for accepted lines only.
    for (Case c : {Case{"kct_int_number=60", true, 0x60}, Case{"  kct_int_number = 7f", true, 0x7F},
                   Case{"\tkct_int_number\t=\t0x62", true, 0x62}, Case{"kct_int_number = 163", true, 0x63},
                   Case{"KCT_INT_NUMBER = 60", false, 0}, Case{"kct_int_number 60", false, 0},
                   Case{"kct_int_number = ", false, 0}, Case{"kct_int_number = zz", false, 0},
                   Case{"; kct_int_number = 60", false, 0}, Case{"kct_int_numbers = 60", false, 0}}) {
        int vector = 0;
        EXPECT_EQ(parseKctLine(c.line, vector), c.found) << c.line;
        if (c.found) {
            EXPECT_EQ(vector, c.vector) << c.line;
        }
    }
}

TEST(VantorelIni, FoundThroughInstantTrackThenTheCurrentFolder)
{
    testing::ScratchDir dir;
    EXPECT_EQ(vectorFromItIni(""), 0x63);  // no file anywhere
    // Two key lines in one file: the first one wins, so 61 is never used.
    dir.write("it.ini", "[kct]\r\nkct_int_number=60\r\nkct_int_number=61\r\n");
    EXPECT_EQ(vectorFromItIni(""), 0x60);
    // The 300 x's make a line longer than a usual line buffer; the key line after it must still be
    // found.
    dir.write("It/IT.INI", std::string(300, 'x') + "\nkct_int_number = 65\n");
    EXPECT_EQ(vectorFromItIni("it"), 0x65);  // case-blind names; a long line read on as more lines
    EXPECT_EQ(vectorFromItIni("missing"), 0x60);
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. Such a file has no key line, so the search goes on to the current folder and finds
    // 60.
    dir.write("junk/IT.INI", std::string("\0\xff\x01kct\n", 7));
    EXPECT_EQ(vectorFromItIni("junk"), 0x60);
    std::string folder(40, 'a');
    dir.write(folder + "/IT.INI", "kct_int_number=66\n");
    // The folder on disk has a name of 40 letters and the setting has 43; cutting the setting to
    // 40 makes the two meet.
    EXPECT_EQ(vectorFromItIni(folder + "bbb"), 0x66);  // only its first 40 characters count
}

// A set INSTANTTRACK that gives no vector (a host path, a folder without
// IT.INI, an IT.INI without the line) is said once on standard error; the
// current folder's IT.INI is used all the same.
TEST(VantorelIni, AnInstantTrackThatGivesNoVectorIsSaid)
{
    testing::ScratchDir dir;
    dir.write("IT.INI", "kct_int_number=60\n");
    dir.write("it/IT.INI", "kct_int_number=65\n");
    dir.write("junk/IT.INI", "[kct]\n");
    struct Case {
        std::string instantTrack;
        int vector;
        std::string said;  // part of the line, empty for none
    };
    // The absolute host path is refused although that folder does hold an IT.INI with 65, so the
    // result is 60 from the current folder. An empty setting is no mistake and is not reported.
    for (const Case& c :
         {Case{"it", 0x65, ""}, Case{"", 0x60, ""}, Case{(dir.path() / "it").string(), 0x60, "no IT.INI there"},
          Case{"missing", 0x60, "no IT.INI there"}, Case{"junk", 0x60, "its IT.INI has no kct_int_number line"}}) {
        std::string unusable;
        EXPECT_EQ(vectorFromItIni(c.instantTrack, &unusable), c.vector) << c.instantTrack;
        // Only the start of the message is compared (rfind from position 0 finds nothing but a
        // prefix), so its ending may change without breaking this test.
        if (c.said.empty())
            EXPECT_EQ(unusable, "") << c.instantTrack;
        else
            EXPECT_EQ(unusable.rfind("vantorel: INSTANTTRACK \"" + c.instantTrack + "\": " + c.said, 0), 0u)
                << unusable;
    }
    testing::FakeClock clock(1700000000);
    testing::FakeDrivers drivers(clock);
    // The chain sits at 0x60, the vector in the current folder's IT.INI. Had the bad setting led
    // to the default 0x63, no driver would be found and the run would fail.
    drivers.load(0x60, {HandlerKind::Flip, HandlerKind::Rotor});
    VantorelIo io;
    std::string output, warnings;
    io.write = [&](std::string_view text) { output += text; };
    io.warn = [&](std::string_view text) { warnings += text; };
    io.readLine = [](std::string&) { return false; };
    io.instantTrack = "missing";
    EXPECT_EQ(runVantorel({}, drivers, io), 0);
    EXPECT_EQ(output, kBanner + "Flip mode is: normal.\n");
    // One line break means the warning was given once. It goes through warn, so the output checked
    // above stays free of it.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
}

TEST(Vantorel, SwitchesAndReportsTheFlipMode)
{
    testing::ScratchDir dir;
    testing::FakeClock clock;
    testing::FakeDrivers drivers(clock);
    // The scratch folder has no IT.INI, so the program looks at the default vector 0x63, where the
    // chain is loaded.
    drivers.load(0x63, {HandlerKind::RotorOrbit, HandlerKind::Flip});  // FlipDRV above
    EXPECT_EQ(vantorel(drivers, {"on"}).output, kBanner + "Flip mode is: inverted.\n");
    // No argument only asks for the mode; it must still be inverted from the call before.
    EXPECT_EQ(vantorel(drivers, {}).output, kBanner + "Flip mode is: inverted.\n");
    Outcome off = vantorel(drivers, {"OFF"});
    EXPECT_EQ(off.exitCode, 0);
    EXPECT_EQ(off.output, kBanner + "Flip mode is: normal.\n");

    drivers.load(0x63, {HandlerKind::Flip, HandlerKind::Rotor});  // FlipDRV below
    drivers.calls.clear();
    EXPECT_EQ(vantorel(drivers, {"On"}).output, kBanner + "Flip mode is: inverted.\n");
    // Switching takes two driver calls in this order: 7F, which carries the new mode, then 7E.
    EXPECT_EQ(drivers.functions(), (std::vector<std::string>{"7F", "7E"}));
}

TEST(Vantorel, WithoutFlipDrvItAsks)
{
    testing::ScratchDir dir;
    testing::FakeClock clock;
    testing::FakeDrivers drivers(clock);
    drivers.load(0x63, {HandlerKind::RotorOrbit});
    // The first character decides, so " y" with its leading blank is a no, as is an empty line.
    // Declining is not an error: the exit code is 0 and no driver function has been called.
    for (const char* answer : {"n", "", "no thanks", " y"}) {
        drivers.calls.clear();
        Outcome run = vantorel(drivers, {"on"}, {answer});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, kBanner + kQuestion) << answer;
        EXPECT_TRUE(drivers.calls.empty());
    }
    EXPECT_EQ(vantorel(drivers, {"on"}).output, kBanner + kQuestion);  // no input at all
    Outcome yes = vantorel(drivers, {"off"}, {"Yes"});
    EXPECT_EQ(yes.output, kBanner + kQuestion + "Flip mode is: normal.\n");
    EXPECT_EQ(drivers.functions(), (std::vector<std::string>{"7F", "7E"}));
    // AL is 0 for "off", the normal mode.
    EXPECT_EQ(drivers.calls[0].in.al(), 0);
}

TEST(Vantorel, UsageErrorsAndAMissingRotorDrv)
{
    testing::ScratchDir dir;
    testing::FakeClock clock;
    testing::FakeDrivers drivers(clock);
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    // No driver is loaded yet, still the first two cases complain about the arguments: these are
    // checked before the drivers are looked for.
    for (const Case& c : {Case{{"on", "off"}, kBanner + "  Usage:  vantorel [on|off]\n"},
                          Case{{"flip"}, kBanner + "\"flip\" is not valid.  Use \"on\" or \"off\".\n"},
                          Case{{"on"}, kBanner + "No RotorDRV is installed.  Can't Vantorel without one!\n"}}) {
        Outcome run = vantorel(drivers, c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, c.output);
    }
    drivers.load(0x60, {HandlerKind::Flip});  // the vector IT.INI names
    dir.write("IT.INI", "kct_int_number=60\n");
    EXPECT_EQ(vantorel(drivers, {}).output, kBanner + "Flip mode is: normal.\n");
}

// A chain whose last handler points back at the first is walked a bounded way.
class LoopingDrivers : public platform::Drivers {
public:
    // Segment 0x2000, offset 0: the first handler, and also the address its own link leads back
    // to.
    platform::FarAddress vectorAddress(int) override { return 0x20000000; }
    std::string readMemory(int, platform::FarAddress address, std::size_t length) override
    {
        ++reads;
        // Offset 4 holds the link to the next handler, low byte first: 00 00 00 20 is 0x20000000
        // again. The explicit length keeps the zero bytes.
        if ((address & 0xFFFF) == 4) return std::string("\0\0\0\x20", 4);  // itself
        // Any other read finds a RotorDRV signature, so the walk has a rotor driver but never
        // meets FlipDRV.
        return std::string("RotorDRV+OrbitDR").substr(0, length);
    }
    int reads = 0;

protected:
    platform::DriverRegisters interrupt(int, const platform::DriverRegisters& in,
                                        std::span<const std::uint8_t>) override
    {
        return in;
    }
};

TEST(Vantorel, ALoopInTheChainEndsTheWalk)
{
    testing::ScratchDir dir;
    // The vantorel() helper takes only FakeDrivers, so this test sets up its own input and output.
    LoopingDrivers drivers;
    Outcome run{0, {}};
    VantorelIo io;
    io.write = [&](std::string_view text) { run.output += text; };
    io.readLine = [](std::string&) { return false; };
    EXPECT_EQ(runVantorel({}, drivers, io), 0);
    EXPECT_EQ(run.output, kBanner + kQuestion);
    // Each step may read twice, so the bound is two reads for every handler the walk may visit.
    // Without a limit this test would not end.
    EXPECT_LE(drivers.reads, 2 * tracking::kMaxChainWalk);
}

}  // namespace
}  // namespace quorvel::flip
