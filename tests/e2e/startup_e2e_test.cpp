// Quorvel started in a real terminal (a tmux pane) as "quorvel B" in an
// empty folder: the start-up box shows, then the box about the missing
// configuration file waits for a key, and the program ends by the fatal
// exit. However it ends (the fatal exit or a signal) the terminal is usable
// afterwards.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "support/missing_tool.h"
#include "support/scratch_dir.h"
#include "support/tmux_session.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

struct Ending {
    const char* name;
    int signal;      // 0: the program ends by itself
    int exitStatus;  // as the shell reports it
};
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class StartupInTerminal : public ::testing::TestWithParam<Ending> {};

// The shell around the program reports its exit status and the terminal
// modes afterwards into the control folder, then keeps the pane open.
std::string controlScript(const fs::path& station, const fs::path& control)
{
    std::ostringstream script;
    script << "trap true INT\n"  // a handler, not an ignore: the program still gets Ctrl-C
           << "cd '" << station.string() << "'\n"
           << "sh -c 'echo $$ > \"$0\"; exec \"$1\" B' '" << (control / "pid").string() << "' '" << QUORVEL_BIN_DIR
           << "/quorvel'\n"
           << "echo $? > '" << (control / "status").string() << "'\n"
           << "stty -a > '" << (control / "stty").string() << "'\n"
           << "exec sleep 600\n";
    return script.str();
}

bool hasWord(const std::string& text, const std::string& word)
{
    std::istringstream words(text);
    std::string w;
    while (words >> w)
        if (w == word || w == word + ";") return true;
    return false;
}

TEST_P(StartupInTerminal, ShowsTheSuffixBoxAndGivesTheTerminalBack)
{
    QUORVEL_SKIP_IF_MISSING(!testing::tmuxAvailable(), "tmux is not installed");
    const Ending ending = GetParam();
    testing::ScratchDir scratch;
    const fs::path station = scratch.path() / "station", control = scratch.path();
    fs::create_directory(station);
    scratch.write("run.sh", controlScript(station, control));

    testing::TmuxSession tmux;
    ASSERT_TRUE(tmux.start({"sh", (control / "run.sh").string()}));
    const std::string boxText = "\u2551 Adding 'B' to the root file name for all batch and .cfg files \u2551";
    std::string screen;
    ASSERT_TRUE(testing::eventually([&] { return (screen = tmux.capture()).find(boxText) != std::string::npos; }))
        << screen;
    EXPECT_NE(screen.find("\u2554\u2550\u2550"), std::string::npos);
    EXPECT_NE(screen.find("\u255a\u2550\u2550"), std::string::npos);

    if (ending.signal == 0) {
        ASSERT_TRUE(testing::eventually([&] {
            screen = tmux.capture();
            return screen.find("Error opening quorvelB.cfg") != std::string::npos &&
                   screen.find("Hit any key to continue") != std::string::npos;
        })) << screen;
        tmux.sendKeys("Enter");
    } else if (ending.signal == SIGINT) {
        tmux.sendKeys("C-c");
    } else if (ending.signal != 0) {
        ASSERT_TRUE(testing::eventually([&] { return !scratch.read("pid").empty(); }));
        ::kill(std::stoi(scratch.read("pid")), ending.signal);
    }

    ASSERT_TRUE(testing::eventually([&] { return !scratch.read("stty").empty(); })) << tmux.capture();
    EXPECT_EQ(std::stoi(scratch.read("status")), ending.exitStatus);
    const std::string modes = scratch.read("stty");
    for (const char* mode : {"icanon", "echo", "icrnl", "ixon", "isig", "iexten"})
        EXPECT_TRUE(hasWord(modes, mode)) << mode << "\n" << modes;
    EXPECT_NE(modes.find("susp = ^Z;"), std::string::npos) << modes;

    screen = tmux.capture();
    EXPECT_EQ(screen.find("Adding 'B'"), std::string::npos) << "the program's display is still up:\n" << screen;
    if (ending.signal == 0) {
        EXPECT_NE(screen.find("Quorvel configuration file not found"), std::string::npos) << screen;
        // The fatal exit leaves only the pause that stops a station loop.
        EXPECT_EQ(scratch.read("station/track.bat"), "cls\r\n@Echo Hit ^C to abort\r\n@PAUSE\r\n");
        fs::remove(station / "track.bat");
    }
    EXPECT_TRUE(fs::is_empty(station)) << "the program wrote into the station folder";
}

INSTANTIATE_TEST_SUITE_P(Endings, StartupInTerminal,
                         ::testing::Values(Ending{"FatalExit", 0, 1}, Ending{"CtrlC", SIGINT, 128 + SIGINT},
                                           Ending{"Terminate", SIGTERM, 128 + SIGTERM},
                                           Ending{"HangUp", SIGHUP, 128 + SIGHUP}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace quorvel
