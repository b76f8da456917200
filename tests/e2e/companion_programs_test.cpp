// The built dravelon and nebult programs in a scratch station directory,
// with stand-in scripts for STUFFIT, PG and PB that record their arguments,
// and a whole pass cycle: track.bat as the scheduler writes it, run by qvbat.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_scripts.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace quorvel {
namespace {

constexpr std::int32_t kStart = 1700000000;

std::string program(const char* name) { return std::string(QUORVEL_BIN_DIR) + "/" + name; }

std::string variableName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with the given NAME=value entries set.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = std::any_of(extra.begin(), extra.end(),
                                    [&](const std::string& x) { return variableName(x) == variableName(entry); });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

struct Outcome {
    int exitCode = -1;
    std::string output;
};

int waitExit(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the program with stdin from /dev/null and its output into a file: no terminal.
Outcome runWithoutTerminal(const std::string& path, std::vector<std::string> args, const std::vector<std::string>& env)
{
    std::string outputFile = (std::filesystem::temp_directory_path() / ("qv-e2e-" + std::to_string(::getpid()))).string();
    args.insert(args.begin(), path);
    std::vector<std::string> environment = environmentWith(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    Outcome outcome;
    if (::posix_spawn(&child, path.c_str(), &actions, nullptr, pointers(args).data(), pointers(environment).data()) == 0)
        outcome.exitCode = waitExit(child);
    posix_spawn_file_actions_destroy(&actions);
    std::FILE* file = std::fopen(outputFile.c_str(), "rb");
    if (file) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) outcome.output.append(buffer, n);
        std::fclose(file);
    }
    std::filesystem::remove(outputFile);
    return outcome;
}

// A program on a pseudo-terminal; keys are typed once the text before them has been shown.
class TerminalRun {
public:
    TerminalRun(const std::string& path, std::vector<std::string> args, const std::vector<std::string>& env)
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        std::string slave = ::ptsname(master_);
        args.insert(args.begin(), path);
        std::vector<std::string> environment = environmentWith(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
        posix_spawn_file_actions_addclose(&actions, master_);
        if (::posix_spawn(&child_, path.c_str(), &actions, nullptr, pointers(args).data(),
                          pointers(environment).data()) != 0)
            child_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~TerminalRun()
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            waitExit(child_);
        }
        if (master_ >= 0) ::close(master_);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Reads output until text appears after what was already seen (10 s at most).
    bool waitFor(const std::string& text)
    {
        std::size_t from = seen_;
        for (int tries = 0; tries < 1000; ++tries) {
            std::size_t at = output.find(text, from);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            if (!readSome(10)) return false;
        }
        return false;
    }
    // Types once the program reads the terminal without echo (a key typed
    // earlier would be echoed by the terminal, as it would be in any program).
    bool typeWhenEchoIsOff(const std::string& keys)
    {
        for (int tries = 0; tries < 1000; ++tries) {
            termios settings {};
            if (::tcgetattr(master_, &settings) != 0) return false;
            if (!(settings.c_lflag & ECHO)) {
                (void)!::write(master_, keys.data(), keys.size());
                return true;
            }
            if (!readSome(10)) return false;
        }
        return false;
    }
    int finish()
    {
        while (readSome(100)) {
        }
        int code = waitExit(child_);
        child_ = 0;
        return code;
    }
    bool echoOn() const
    {
        termios settings {};
        return ::tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ECHO);
    }

    std::string output;

private:
    bool readSome(int timeoutMs)
    {
        pollfd fd {master_, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) < 0) return false;
        if (!(fd.revents & (POLLIN | POLLHUP))) return true;
        char buffer[1024];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;  // the program has ended
        output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1;
    pid_t child_ = 0;
    std::size_t seen_ = 0;
};

class CompanionPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::writeScript(dir, "stuffit", "echo \"stuffit $*\" >> calls.log\n");
        testing::writeScript(dir, "pg.exe", "echo \"pg.exe $*\" >> calls.log\nrm -f *.out\n");
        dir.write("pg.cfg", "");
        dir.write("pb.cfg", "");
        dir.write("msg1.out", "");
    }

    // Mode L, end 12:34:56, stop 600 s and next pass 200 s after kStart, no key waits.
    static std::vector<std::string> launcherArguments(int keyWaitMs = 0)
    {
        return {"L", "12:34:56", std::to_string(kStart + 600), "30", "5", "90", std::to_string(kStart + 200),
                std::to_string(keyWaitMs), "0"};
    }

    static std::string startAt(std::int32_t seconds) { return "QUORVEL_START=@" + std::to_string(seconds); }

    testing::ScratchDir dir;
};

TEST_F(CompanionPrograms, DravelonRunsPgAndPreparesPb)
{
    Outcome outcome = runWithoutTerminal(program("dravelon"), launcherArguments(), {startAt(kStart)});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(dir.read("calls.log"), "stuffit =12:34:56 27\npg.exe -u -q\nstuffit +30 73\n");
    EXPECT_EQ(dir.read("spb.bat"), "pb.exe\r\nstuffit /r\r\n");
    EXPECT_NE(outcome.output.find("Stuffit command is:"), std::string::npos);
    EXPECT_EQ(outcome.output.find('\x1b'), std::string::npos);  // no colours without a terminal
}

TEST_F(CompanionPrograms, DravelonTakesNowFromQuorvelStart)
{
    Outcome outcome = runWithoutTerminal(program("dravelon"), launcherArguments(), {startAt(kStart + 600)});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(dir.exists("calls.log"));
    EXPECT_EQ(dir.read("spb.bat"), "stuffit /r\r\n");
}

TEST_F(CompanionPrograms, DravelonReadsTheKeyWithoutEchoOnATerminal)
{
    TerminalRun run(program("dravelon"), launcherArguments(300), {startAt(kStart)});
    ASSERT_TRUE(run.waitFor("press B for pb, or S for Quorvel"));
    ASSERT_TRUE(run.typeWhenEchoIsOff("S"));
    ASSERT_TRUE(run.waitFor("PB.CFG does not exist or S key was hit"));
    EXPECT_EQ(run.finish(), 1);
    EXPECT_TRUE(run.echoOn());  // the terminal is left as it was found
    std::size_t prompt = run.output.find("for Quorvel");
    std::size_t notice = run.output.find("PB.CFG does not exist");
    std::string between = run.output.substr(prompt + 11, notice - prompt - 11);
    EXPECT_EQ(std::count(between.begin(), between.end(), 'S'), 1) << between;  // the program's own echo alone
    EXPECT_NE(run.output.find("\x1b[97m"), std::string::npos);                 // white on a terminal
    EXPECT_FALSE(dir.exists("calls.log"));
}

TEST_F(CompanionPrograms, NebultWithoutCallsignGivesUsage)
{
    Outcome outcome = runWithoutTerminal(program("nebult"), {}, {});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.output.find("Usage: NEBULT callsign"), std::string::npos);
}

TEST_F(CompanionPrograms, NebultWithoutTerminalListsAndLeavesTheFiles)
{
    dir.write("quorvel.pri", "AO-16 5 3 1 10 0000-2400 pb\\ao16\r\n");
    dir.write("PB/AO16/PRC_DL1.CSV", "\"1a2b\",\"0\",\"W1AW\",\"0\",\"N0ABC\",\"0\",\"Hello\",\"0\"\r\n");
    Outcome outcome = runWithoutTerminal(program("nebult"), {"n0abc"}, {});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(dir.read("N0ABC.mon"), "ao-16    1a2b     W1AW   Hello\r\n");
    EXPECT_NE(outcome.output.find(" ao-16:     1a2b     W1AW   Hello\n"), std::string::npos);
    EXPECT_TRUE(dir.exists("PB/AO16/PRC_DL1.CSV"));
}

TEST_F(CompanionPrograms, NebultOnATerminalWaitsForKeys)
{
    dir.write("quorvel.pri", "AO-16 5 3 1 10 0000-2400 pb\\ao16\r\n");
    TerminalRun run(program("nebult"), {"N0ABC"}, {});
    ASSERT_TRUE(run.waitFor("Sender   Title"));
    ASSERT_TRUE(run.typeWhenEchoIsOff("x"));
    ASSERT_TRUE(run.waitFor("Delete CSV files? (N/y)"));
    ASSERT_TRUE(run.typeWhenEchoIsOff("n"));
    EXPECT_EQ(run.finish(), 0);
    std::size_t question = run.output.find("(N/y)");
    EXPECT_EQ(run.output.find('n', question), std::string::npos);  // the answer is not echoed
}


TEST_F(CompanionPrograms, DravelonRenamesXulFilesWhenAsked)
{
    std::filesystem::remove("msg1.out");
    dir.write("MSG2.XUL", "");
    std::vector<std::string> args = launcherArguments();
    args[8] = "1";
    Outcome outcome = runWithoutTerminal(program("dravelon"), args, {startAt(kStart)});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(dir.exists("MSG2.XUL"));
    EXPECT_EQ(dir.read("calls.log"), "stuffit =12:34:56 27\npg.exe -u -q\nstuffit +30 73\n");  // PG found MSG2.out
}

TEST_F(CompanionPrograms, NebultRetiresTheDirectoryFilesOnY)
{
    dir.write("quorvel.pri", "AO-16 5 3 1 10 0000-2400 pb\\ao16\r\n");
    dir.write("PB/AO16/PRC_DL1.CSV", "\"1a2b\",\"0\",\"W1AW\",\"0\",\"N0ABC\",\"0\",\"Hello\",\"0\"\r\n");
    TerminalRun run(program("nebult"), {"N0ABC"}, {});
    ASSERT_TRUE(run.waitFor("Sender   Title"));
    ASSERT_TRUE(run.typeWhenEchoIsOff(" "));
    ASSERT_TRUE(run.waitFor("Delete CSV files? (N/y)"));
    ASSERT_TRUE(run.typeWhenEchoIsOff("y"));
    EXPECT_EQ(run.finish(), 0);
    EXPECT_FALSE(dir.exists("PB/AO16/PRC_DL1.CSV"));
    EXPECT_NE(dir.read("PB/AO16/PRC_DL1.old").find("Hello"), std::string::npos);
    EXPECT_NE(run.output.find("copy pb\\ao16\\PRC_DL1.CSV pb\\ao16\\PRC_DL1.old "), std::string::npos);
}

}  // namespace
}  // namespace quorvel
