/*
 * Follows a swapped run from the copying out of the screen to its return, with a fake host in
 * place of a real child. The fixture's run() hands a command to runSwapped and collects the phases
 * it reports, while fake_.commands.onRun acts as the child and can inspect or spoil the screen and
 * the swap file mid-run. state_ holds the chosen medium during a run and must be back at None
 * before another may begin. The last tests check set-up flags and the byte coding of the image
 * without a run.
 */
#include "swap/swap_execute.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/child_scripts.h"
#include "support/fakes.h"
#include "support/missing_tool.h"
#include "support/scratch_dir.h"

namespace quorvel::swap {
namespace {

using testing::ScopedEnv;
using testing::ScratchDir;

bool sameImage(const platform::ScreenImage& a, const platform::ScreenImage& b)
{
    return a.cells == b.cells && a.window == b.window && a.cursorX == b.cursorX && a.cursorY == b.cursorY &&
           a.attr == b.attr && a.lineWrap == b.lineWrap && a.cursorVisible == b.cursorVisible;
}

// A swapped run with the fake host: the built-in interpreter is the
// recording one, so nothing real is started unless COMSPEC names it.
class Swapped : public ::testing::Test {
protected:
    Swapped()
    {
        setUpSwapping(state_, 3);
        setSwapMessages(state_, false);
    }
    int run(std::string_view command, std::string_view swapFile = "quorvel.swp", bool useInterpreter = true)
    {
        platform::Host host = fake_.host();
        return runSwapped(
            state_, host, command, useInterpreter,
            [this](int phase, const SwapState& s) {
                phases_.push_back(phase);
                // The comma puts both assignments under the if. The medium has to be noted at this
                // phase because state_.chosen is None again once the run is over.
                if (phase == kPhaseSwappedOut) noticeSize_ = s.size, noticeMedium_ = mediumName(s.chosen);
            },
            swapFile);
    }

    ScratchDir dir_;
    ScopedEnv comspec_{"COMSPEC", std::nullopt};
    testing::FakeHost fake_;
    SwapState state_;
    std::vector<int> phases_;
    long noticeSize_ = 0;
    std::string noticeMedium_;
};

TEST_F(Swapped, EmptyCommandStartsTheShellAndReportsEveryPhase)
{
    bool fileWhileRunning = false;
    // The hook runs where the child would, the moment at which the swap file must exist with its
    // full size; after the run it must be gone.
    fake_.commands.onRun = [&](const std::string&) {
        fileWhileRunning = dir_.exists("quorvel.swp") && dir_.read("quorvel.swp").size() == kSwapImageBytes;
        return 0;
    };
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(phases_, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(fake_.commands.lines, std::vector<std::string>{""});
    EXPECT_EQ(noticeSize_, kSwapImageBytes);
    EXPECT_EQ(noticeMedium_, "Disk");
    EXPECT_TRUE(fileWhileRunning);
    EXPECT_FALSE(dir_.exists("quorvel.swp"));
    EXPECT_EQ(state_.chosen, SwapMedium::None);
}

TEST_F(Swapped, CommandReportsOnlyStartAndEnd)
{
    EXPECT_EQ(run("command /e:512 /c ted3.com pass.txt"), 0);
    EXPECT_EQ(phases_, (std::vector<int>{0, 3}));
    EXPECT_EQ(fake_.commands.lines, std::vector<std::string>{"command /e:512 /c ted3.com pass.txt"});
}

TEST_F(Swapped, StartFailureAddsThePhaseAfterTheChild)
{
    // A COMSPEC naming a missing interpreter bypasses the recording one, so the start really
    // fails, with 2. The phases are checked before the second run because phases_ keeps growing;
    // that run starts a program without the interpreter and must fail alike.
    ScopedEnv comspec("COMSPEC", (dir_.path() / "nowhere" / "command.com").string());
    EXPECT_EQ(run("track.bat"), 2);
    EXPECT_EQ(phases_, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(run("nosuchprogram x", "quorvel.swp", false), 2);
    EXPECT_FALSE(dir_.exists("quorvel.swp"));
}

TEST_F(Swapped, FolderThatCannotTakeTheFileGivesNoMedium)
{
    std::filesystem::create_directory(dir_.path() / "taken.swp");
    dir_.write("precious.txt", "keep");
    std::filesystem::create_symlink("precious.txt", dir_.path() / "link.swp");
    // A missing folder, a directory, a symbolic link and an empty name are refused before phase 0
    // is reported. The link must not be written through, so precious.txt keeps its text.
    for (const char* name : {"nowhere\\quorvel.swp", "taken.swp", "link.swp", ""}) {
        EXPECT_EQ(run("x", name), kSwapNoMedium) << name;
    }
    EXPECT_TRUE(phases_.empty());
    EXPECT_TRUE(fake_.commands.lines.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "taken.swp"));
    EXPECT_EQ(dir_.read("precious.txt"), "keep");
}

TEST_F(Swapped, MediumStillChosenGivesNoMedium)
{
    // Calls runSwapped from inside the child, while the outer run still holds its medium in
    // state_. A line "inner" or a file other.swp would show that the second run was let through.
    fake_.commands.onRun = [&](const std::string&) {
        platform::Host host = fake_.host();
        return runSwapped(state_, host, "inner", true, nullptr, "other.swp");
    };
    EXPECT_EQ(run("outer"), 0);
    EXPECT_EQ(fake_.commands.lines, std::vector<std::string>{"outer"});
    EXPECT_FALSE(dir_.exists("other.swp"));
}

TEST_F(Swapped, FailedCopyOutRunsNothing)
{
    QUORVEL_SKIP_IF_MISSING(!std::filesystem::exists("/dev/full"), "no /dev/full");
    ScopedEnv devices("QUORVEL_DRIVE_Z", "/dev");  // a DOS name reaches /dev only through a drive
    // /dev/full can be opened but fails every write for lack of space, so the error comes during
    // the copying, after phase 0.
    EXPECT_EQ(run("x", "Z:\\full"), kSwapCopyOutFailed);
    EXPECT_EQ(phases_, (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(fake_.commands.lines.empty());
    EXPECT_EQ(state_.chosen, SwapMedium::None);
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // only a regular swap file is ever deleted
}

TEST_F(Swapped, ScreenImageComesBackExactlyAfterTheChildScribbled)
{
    platform::Screen& screen = fake_.screen;
    screen.setTextAttr(0x1E);
    screen.write("Next: AO-10 12:34:56");
    screen.setWindow(27, 2, 79, 20);
    screen.gotoXY(5, 7);
    screen.setTextAttr(0x4F);
    screen.setLineWrap(false);
    screen.setCursorVisible(false);
    const platform::ScreenImage before = screen.image();
    fake_.commands.onRun = [&](const std::string&) {
        screen.textMode();
        screen.write("C:\\>dir\r\nscribble scribble");
        screen.setWindow(1, 1, 10, 10);
        return 0;
    };
    EXPECT_EQ(run("editor pass.txt"), 0);
    EXPECT_TRUE(sameImage(screen.image(), before));
}

TEST_F(Swapped, SpoiltSwapFileLeavesABlankScreen)
{
    fake_.screen.write("Quorvel");
    fake_.commands.onRun = [&](const std::string&) {
        // Four bytes cannot be decoded as an image, so the screen falls back to a default
        // ScreenImage. The result stays 0 because the child did run.
        dir_.write("quorvel.swp", "junk");
        return 0;
    };
    EXPECT_EQ(run("x"), 0);
    EXPECT_TRUE(sameImage(fake_.screen.image(), platform::ScreenImage{}));
    EXPECT_FALSE(dir_.exists("quorvel.swp"));
}

TEST_F(Swapped, MessagesGoToStandardErrorOnlyWhenOn)
{
    ::testing::internal::CaptureStderr();
    setSwapMessages(state_, true);
    // Each message is wiped by as many blanks as it has characters, 15 for the first and 14 for
    // the second. The run with messages off must add nothing.
    run("x");
    setSwapMessages(state_, false);
    run("y");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Swapping out...\r               \r\r\nSwapping in...\r              \r");
}

TEST_F(Swapped, InterruptsAreIgnoredWhileTheChildRunsAndComeBackAfter)
{
    static int caught = 0;
    struct sigaction own {
    }, previous{};
    own.sa_handler = [](int) { ++caught; };
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGINT, &own, &previous);
    // SIGQUIT has no handler here, so its default action would end the test process if the run did
    // not ignore it. Ignored signals are dropped, not kept pending, so caught is still 0
    // afterwards.
    fake_.commands.onRun = [](const std::string&) {
        ::raise(SIGINT);
        ::raise(SIGQUIT);
        return 0;
    };
    EXPECT_EQ(run("x"), 0);
    EXPECT_EQ(caught, 0);
    ::raise(SIGINT);
    EXPECT_EQ(caught, 1);
    ::sigaction(SIGINT, &previous, nullptr);
}

TEST(SwapSetUp, SwapTypeSelectsMediaOnce)
{
    struct Case {
        int swapType;
        bool ems, xms, initialised;
    };
    // The value 1 allows XMS and 2 allows EMS, so 3 allows both. 0 allows neither yet counts as
    // initialised, while 16 leaves the state uninitialised.
    for (const Case& c : {Case{3, true, true, true}, Case{1, false, true, true}, Case{2, true, false, true},
                          Case{0, false, false, true}, Case{16, false, false, false}}) {
        SwapState state;
        setUpSwapping(state, c.swapType);
        EXPECT_EQ(state.emsAllowed, c.ems) << c.swapType;
        EXPECT_EQ(state.xmsAllowed, c.xms) << c.swapType;
        EXPECT_EQ(state.initialised, c.initialised) << c.swapType;
    }
}

TEST(ScreenImageCoding, RoundTripsAndRefusesDamage)
{
    platform::Screen screen;
    screen.write("\xc9\xcdtext");
    screen.setWindow(2, 3, 40, 12);
    // The window spans columns 2 to 40 and rows 3 to 12, which is 39 by 10, so the cursor stands
    // in its very last cell and must still be accepted.
    screen.gotoXY(39, 10);
    std::string bytes = encodeScreenImage(screen.image());
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kSwapImageBytes));
    platform::ScreenImage image;
    ASSERT_TRUE(decodeScreenImage(bytes, image));
    EXPECT_TRUE(sameImage(image, screen.image()));

    std::string badWindow = bytes;
    badWindow[4000 + 4] = 0;  // right edge 0
    std::string badCursor = bytes;
    badCursor[4000 + 8] = 40;  // column 40 of a 39-column window
    for (const std::string& damaged : {badWindow, badCursor, bytes.substr(1), std::string(kSwapImageBytes, '\xff')})
        EXPECT_FALSE(decodeScreenImage(damaged, image));
}

}  // namespace
}  // namespace quorvel::swap
