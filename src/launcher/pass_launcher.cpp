// Dravelon's main flow; see pass_launcher.h.
#include "launcher/pass_launcher.h"

#include <cctype>
#include <cstdio>

#include "launcher/launcher_arguments.h"
#include "launcher/stuff_keys.h"
#include "platform/files.h"

namespace quorvel::launcher {

namespace {

// White marks the launcher's own text during a run; light grey is put back on the paths that end
// after the opening prompt has been shown.
constexpr int kWhite = 15, kLightGrey = 7;
constexpr int kBeepHz = 800, kBeepMs = 100;
constexpr int kTooFewArgumentsPauseMs = 2000;

bool anyFile(const char* pattern) { return !platform::findFiles(pattern).empty(); }

// Matches either case, so 'B' accepts B and b. A key of 0, the result of a wait that ran out,
// matches no letter.
bool isChoice(int key, char letter) { return key == letter || key == std::tolower(static_cast<unsigned char>(letter)); }

void echoKey(platform::CompanionHost& host, int key)
{
    // 0 means no key, and a code of 256 or more does not fit one character, so neither is echoed.
    if (key > 0 && key < 256) host.console.write(std::string(1, static_cast<char>(key)));
}

// A beep while the first 100 ms of the wait pass, then the rest of the wait in silence.
int beepAndWaitForKey(platform::CompanionHost& host, int waitMs)
{
    host.speaker.toneOn(kBeepHz);
    int key = waitForKeyMs(host, kBeepMs);
    host.speaker.toneOff();
    // The whole waitMs starts here, after the beep: with no key pressed, a waitMs of 5000 makes
    // the call last about 5100 ms.
    if (!key) key = waitForKeyMs(host, waitMs);
    echoKey(host, key);
    return key;
}

void renameXulWhenAsked(const LauncherArguments& arguments, platform::CompanionHost& host)
{
    // The new .out names satisfy the loop test in runPg, so renamed messages can bring about a
    // further PG run.
    if (arguments.renameXulToOut != 0 && anyFile("*.xul")) host.commands.run("rename *.xul *.out");
}

// PG runs while messages wait, the run limit and the stop time allow it and
// the operator has not chosen B or S. Returns the operator's last choice.
int runPg(const LauncherArguments& arguments, platform::CompanionHost& host, int choice)
{
    for (int runs = 0; (anyFile("*.out") || anyFile("*.pul")) && runs < arguments.maxPgCycles; ++runs) {
        // Tested before each run, the first included, so a B or S from the opening prompt skips PG
        // altogether.
        if (host.clock.now() >= arguments.stopTime || isChoice(choice, 'B') || isChoice(choice, 'S')) break;
        stuffKeys(StuffTarget::Pg, arguments, host);
        host.commands.run(platform::fileExists("pg.bat") ? "pg.bat -u -q" : "pg.exe -u -q");
        renameXulWhenAsked(arguments, host);
        host.console.write("\r\nPress B for pb, or S for Quorvel\r\n");
        choice = beepAndWaitForKey(host, arguments.keyWaitMs);
    }
    return choice;
}

int tooFewArguments(platform::CompanionHost& host)
{
    host.console.write(
        "\r\nDRAVELON.EXE version 1.11\r\n  Not enough parameters\r\n  For use with Quorvel 1.955 or later only.");
    // Parsing failed, so this pause is a constant and does not use the key wait from the
    // arguments.
    host.clock.sleepMs(kTooFewArgumentsPauseMs);
    return kNoPb;
}

int noPgConfiguration(const LauncherArguments& arguments, platform::CompanionHost& host)
{
    host.console.write("\r\nPG*.CFG does not exist, PG.EXE will not be run!\r\n");
    beepAndWaitForKey(host, arguments.keyWaitMs);
    host.console.setTextColor(kLightGrey);
    return kNoPb;
}

// spb.bat: PB (with its keys loaded while the pass lasts), then STUFFIT unloaded.
int preparePb(const LauncherArguments& arguments, platform::CompanionHost& host, int choice)
{
    // Mode "w" empties an earlier spb.bat before the checks below, so skipping PB leaves no old
    // commands in it.
    std::FILE* spb = platform::openFile("spb.bat", "w");
    if (!spb) return kNoPb;
    if (!platform::fileExists("pb.cfg") || isChoice(choice, 'S')) {
        host.console.write("\r\nPB.CFG does not exist or S key was hit, PB.EXE will not be run!\r\n");
        host.clock.sleepMs(arguments.keyWaitMs);
        host.console.setTextColor(kLightGrey);
        std::fclose(spb);
        return kNoPb;
    }
    // Once the stop time has come the PB line is left out, but the unload line is still written
    // and the result can still be kSpbReady.
    if (host.clock.now() < arguments.stopTime) {
        stuffKeys(StuffTarget::Pb, arguments, host);
        // Without call, a batch file started from spb.bat would not return to it, and the stuffit
        // /r line would not run.
        platform::writeText(spb, platform::fileExists("pb.bat") ? "call pb.bat\n" : "pb.exe\n");
    }
    platform::writeText(spb, "stuffit /r\n");
    // Flushing while the stream is open brings out errors of buffered writes, which decide the
    // exit code.
    bool written = std::fflush(spb) == 0 && !std::ferror(spb);
    std::fclose(spb);
    host.console.setTextColor(kLightGrey);
    return written ? kSpbReady : kNoPb;
}

}  // namespace

int waitForKeyMs(platform::CompanionHost& host, int ms)
{
    // The key is read only after the wait reports one; a negative ms counts as 0.
    if (!host.keyboard.waitForKeyOrTimeout(ms > 0 ? ms : 0)) return 0;
    return host.keyboard.readKey();
}

int runPassLauncher(const std::vector<std::string>& argumentList, platform::CompanionHost& host)
{
    LauncherArguments arguments;
    if (!parseLauncherArguments(argumentList, arguments)) return tooFewArguments(host);

    host.console.setTextColor(kWhite);
    host.console.write("\r\nDRAVELON.EXE, press B for pb, or S for Quorvel\r\n");
    int choice = waitForKeyMs(host, arguments.keyWaitMs);
    echoKey(host, choice);

    renameXulWhenAsked(arguments, host);
    if (!anyFile("pg*.cfg")) return noPgConfiguration(arguments, host);

    // The last choice is carried on because S must also stop PB.
    choice = runPg(arguments, host, choice);
    return preparePb(arguments, host, choice);
}

}  // namespace quorvel::launcher
