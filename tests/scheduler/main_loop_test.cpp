// Scenarios of the main loop over simulated time: the fake clock, scripted
// keys and the real command interpreter in a scratch station folder; what
// lands on disk is checked byte for byte.
#include "scheduler/main_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/files.h"
#include "station/run_record.h"
#include "support/fake_drivers.h"
#include "support/fake_hardware_clock.h"
#include "support/fakes.h"
#include "support/interpreted_host.h"
#include "support/sample_kep_set.h"
#include "support/schedule_test_support.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

constexpr std::int32_t kNoon = 1733140800;  // 2024-12-02 12:00:00 UTC (tests run with TZ=UTC)

PassRecord makePass(const char* name, std::int32_t aos, int minutes, int maxElevation)
{
    PassRecord p;
    p.aos = aos;
    p.los = aos + minutes * 60;
    p.maxTime = aos + minutes * 30;
    p.maxElevation = static_cast<std::int16_t>(maxElevation);
    p.name = name;
    p.priority = 1;
    return p;
}

// The loop's parts as the tests see them: keys recorded (x leaves), the
// alarm counted with the colour it found, the blink seen by the status
// lines; what a test gives onKey, onCommandPage and onSatelliteWindow
// takes the place of the key's command and those drawings.
class FakeLoopParts final : public LoopParts {
public:
    LoopExit handleKey(Station& station, LoopState&, int key) override
    {
        if (onKey) return onKey(station, key);
        keysHandled.push_back(key);
        return key == 'x' ? LoopExit::exitProgram : LoopExit::none;
    }
    void drawCommandPage(Station& station, int step) override
    {
        if (onCommandPage) onCommandPage(station, step);
    }
    void drawStatusLines(Station& station, const std::string&) override
    {
        if (station.list.currentBlinks) sawBlink = true;
        statusSeconds.push_back(station.host.clock.now());
    }
    bool soundAlarm(Station& station) override
    {
        ++alarms;
        blinkAtAlarm = station.list.currentBlinks;
        return false;
    }
    bool drawSatelliteWindow(Station&, bool) override
    {
        ++windowDraws;
        return false;
    }
    void saveWindowState(Station&) override {}
    void reloadElementSets(Station&) override {}
    void generateAfterChild(Station&) override {}
    void updateNextEvent(Station& station) override { nextEventSeconds.push_back(station.host.clock.now()); }

    std::function<LoopExit(Station&, int key)> onKey;
    std::function<void(Station&, int step)> onCommandPage;
    std::vector<int> keysHandled;
    int alarms = 0;
    bool blinkAtAlarm = false;
    bool sawBlink = false;
    int windowDraws = 0;
    std::vector<std::int32_t> statusSeconds;     // when the status lines were drawn
    std::vector<std::int32_t> nextEventSeconds;  // when the saver let the event times be updated
};

class MainLoop : public ::testing::Test {
protected:
    MainLoop() : machine(kNoon - 120), fake(machine.fake), host(fake.host()), station(host)
    {
        dir.write("quorvel.pri", "UO-22 1 3 1 0 0000-2359\r\nAO-16 1 2 1 0 0000-2359\r\n");
        station.config.swapType = 16;
        station.runner.settings.swapType = 16;
        station.config.exitToTrack = 1;
        loadPriorityFile(host, station.style, station.priorities, station.list, 1, 3, 0);
        station.list.passes = {makePass("UO-22", kNoon, 10, 40), makePass("AO-16", kNoon + 7200, 12, 25)};
        station.list.hasHeader = true;
    }

    void run()
    {
        startOfRun(station, loop, parts);
        runMainLoop(station, loop, parts);
    }

    testing::ScratchDir dir;
    testing::InterpretedHost machine;
    testing::FakeHost& fake;
    platform::Host host;
    Station station;
    LoopState loop;
    FakeLoopParts parts;
    std::vector<int>& keysHandled = parts.keysHandled;
    int& alarms = parts.alarms;
    bool& blinkAtAlarm = parts.blinkAtAlarm;
    bool& sawBlink = parts.sawBlink;
};

// A station on a host of its own, for a test that runs the loop once per
// case: the settings, priorities and passes of the fixture's station.
struct CaseStation {
    CaseStation(platform::Host caseHost, const Station& like) : host(caseHost), station(host)
    {
        station.config = like.config;
        station.runner.settings.swapType = like.runner.settings.swapType;
        station.priorities = like.priorities;
        station.list.passes = like.list.passes;
        station.list.hasHeader = true;
    }
    platform::Host host;
    Station station;
};

TEST_F(MainLoop, HandsThePassOverInTheFirstSecondAfterItsStartPoint)
{
    run();
    ASSERT_TRUE(station.end.ended);
    EXPECT_FALSE(station.end.fatal) << station.end.message;
    EXPECT_EQ(station.end.exitCode, 0);
    EXPECT_EQ(dir.read("track.bat"),
              "call UO-22.bat\r\n"
              "dravelon L 12:10:00 1733141370 80 5 1 1733147970 2000 1\r\n"
              "if errorlevel 1 goto no_pb\r\ncall spb.bat\r\n:no_pb\r\n"
              "call qvclean.bat UO-22");
    // quorvel.dat: name, maxTime, the second of the recorded check (11:59:31), count 1.
    std::string record = dir.read("quorvel.dat");
    ASSERT_EQ(record.size(), 16u);
    EXPECT_EQ(record.substr(0, 6), std::string("UO-22\0", 6));
    RunRecord expected{"UO-22", kNoon + 300, kNoon - 29, 1};
    EXPECT_EQ(record, encodeRunRecord(expected));
    // Logged after the 2 s pass prompt.
    EXPECT_EQ(dir.read("pass.log"), "  1  UO-22 time=11:59:33 aos=12:00:00 los=12:10:00 date=02DEC24 el=40 \r\n");
    std::string saved = dir.read("pass.txt");
    EXPECT_NE(saved.find("  UO-22 02DEC24 120000"), std::string::npos) << saved;
    EXPECT_NE(saved.find("  AO-16 02DEC24 140000"), std::string::npos) << saved;
    EXPECT_EQ(alarms, 1);
    EXPECT_FALSE(blinkAtAlarm);
    EXPECT_TRUE(sawBlink);
    EXPECT_FALSE(station.list.currentBlinks);  // blink off again at the start
}

TEST_F(MainLoop, RefusedRunIsPassedByInTheSameTurn)
{
    dir.write("quorvel.dat", encodeRunRecord(RunRecord{"UO-22", kNoon + 300, kNoon - 600, 3}));
    fake.keyboard.keyAt((kNoon - 20) * 1000LL, 'x');
    run();
    EXPECT_EQ(station.end.exitCode, 1);
    EXPECT_EQ(station.list.currentPass, 1);
    EXPECT_EQ(station.list.passes[0].priority, 0);
    EXPECT_EQ(alarms, 0);   // the run check refused the alarm as well
    EXPECT_TRUE(sawBlink);  // but the pass blinked
    EXPECT_EQ(dir.read("track.bat"), "cls\r\n@Echo Hit ^C to abort\r\n@PAUSE\r\n");
    EXPECT_NE(dir.read("pass.txt").find("  0   UO-22"), std::string::npos);
}

TEST_F(MainLoop, WithHoldToLosARefusedPassStaysCurrentUntilItsLos)
{
    struct Case {
        std::int32_t exitAt;
        int currentPass;
    };
    for (const Case& c : {Case{kNoon + 590, 0}, Case{kNoon + 610, 1}}) {
        testing::FakeHost host2(kNoon - 40);
        host2.commands.onRun = fake.commands.onRun;
        CaseStation one(host2.host(), station);
        Station& s = one.station;
        s.config.holdToLOS = 1;
        dir.write("quorvel.dat", encodeRunRecord(RunRecord{"UO-22", kNoon + 300, kNoon - 600, 3}));
        host2.keyboard.keyAt(c.exitAt * 1000LL, 'x');
        LoopState l;
        runMainLoop(s, l, parts);
        EXPECT_EQ(s.end.exitCode, 1) << c.exitAt;
        EXPECT_EQ(s.list.currentPass, c.currentPass) << c.exitAt;
        EXPECT_EQ(s.list.passes[0].priority, c.currentPass == 0 ? 1 : 0) << c.exitAt;
    }
}

TEST_F(MainLoop, DuePassOfASatelliteMissingFromThePriorityFileIsPassedByWithABox)
{
    testing::WatchedHost watched(kNoon - 40);
    watched.commands.onRun = fake.commands.onRun;
    CaseStation one(watched.host(), station);
    Station& s = one.station;
    s.list.passes = {makePass("RS-12", kNoon, 10, 40), makePass("AO-16", kNoon + 900, 12, 25)};
    parts.onCommandPage = [](Station& st, int) {
        st.host.screen.gotoXY(1, 5);
        st.host.screen.write("command page");
    };
    LoopState l;
    runMainLoop(s, l, parts);
    EXPECT_EQ(s.end.exitCode, 0) << s.end.message;
    const std::vector<std::string>& shown = watched.watcher.shown;
    auto box = std::find_if(shown.begin(), shown.end(), [](const std::string& screen) {
        return screen.find("RS-12 is not in the priority file,") != std::string::npos;
    });
    ASSERT_NE(box, shown.end());
    EXPECT_NE(box->find("the pass is passed by."), std::string::npos) << *box;
    // The box cleared the screen: the next wait shows the main screen whole again.
    ASSERT_NE(box + 1, shown.end());
    EXPECT_NE(box[1].find("command page"), std::string::npos) << box[1];
    EXPECT_NE(box[1].find("AO-16"), std::string::npos) << box[1];
    EXPECT_EQ(s.list.passes[0].priority, 0);
    // Only AO-16 was handed over and counted.
    EXPECT_EQ(dir.read("track.bat").substr(0, 16), "call AO-16.bat\r\n");
    EXPECT_EQ(dir.read("quorvel.dat").substr(0, 6), std::string("AO-16\0", 6));
    EXPECT_EQ(dir.read("pass.log").find("RS-12"), std::string::npos);
}

TEST_F(MainLoop, PassesThatMayNotRunArePassedByAtTheirStartPoint)
{
    struct Case {
        const char* what;
        int maxElevation;
        int priority;
        std::int32_t abortTime;
    };
    for (const Case& c : {Case{"below startElevationMin", 0, 1, -1}, Case{"priority 0", 40, 0, -1},
                          Case{"abort time 0", 40, 1, 0}, Case{"abort within abortMin of AOS", 40, 1, kNoon + 30}}) {
        testing::FakeHost host2(kNoon - 40);
        host2.commands.onRun = fake.commands.onRun;
        CaseStation one(host2.host(), station);
        Station& s = one.station;
        PassRecord& pass = s.list.passes[0];
        pass.maxElevation = static_cast<std::int16_t>(c.maxElevation);
        pass.priority = static_cast<std::uint8_t>(c.priority);
        pass.abortTime = c.abortTime;
        std::filesystem::remove("quorvel.dat");
        host2.keyboard.keyAt((kNoon - 29) * 1000LL + 500, 'x');
        LoopState l;
        runMainLoop(s, l, parts);
        EXPECT_EQ(s.end.exitCode, 1) << c.what;
        EXPECT_EQ(s.list.currentPass, 1) << c.what;
        EXPECT_EQ(s.list.passes[0].priority, 0) << c.what;
        EXPECT_FALSE(dir.exists("quorvel.dat")) << c.what;  // never offered to the run check with recording
    }
}

TEST_F(MainLoop, KeyTypedInTheStartTurnIsHandledFirst)
{
    fake.keyboard.keyAt((kNoon - 29) * 1000LL, 'q');
    run();
    ASSERT_EQ(keysHandled, std::vector<int>{'q'});
    EXPECT_EQ(station.end.exitCode, 0);
    // The start of the key's turn was dropped after counting a run; the next turn counts the second.
    EXPECT_EQ(dir.read("quorvel.dat").substr(14), std::string("\x02\x00", 2));
}

TEST_F(MainLoop, IdleTaskWhileTheNextPassIsFarEnoughAway)
{
    fake.clock.set(kNoon - 1200);
    station.config.idleTaskRunSeconds = 600;
    run();
    EXPECT_EQ(station.end.exitCode, 0);
    // Offered in the first second; lead beepBefore (60) as sound is on; 2 s prompt.
    EXPECT_EQ(dir.read("track.bat"), "call idletsk.bat +00:18:58 11:59:00 1138 UO-22\r\n");
    EXPECT_FALSE(dir.exists("pass.log"));
}

TEST_F(MainLoop, IdleExitOnlyWhileTheNextPassIsMoreThanRunSecondsAndLeadAway)
{
    // idleTaskRunSeconds 600, beforeAOS 30: 631 s before AOS is the last idle second.
    for (std::int32_t before : {631, 630}) {
        testing::FakeHost host2(kNoon - before);
        host2.commands.onRun = fake.commands.onRun;
        CaseStation one(host2.host(), station);
        Station& s = one.station;
        s.config.idleTaskRunSeconds = 600;
        LoopState l;
        runMainLoop(s, l, parts);
        EXPECT_EQ(s.end.exitCode, 0) << before;
        EXPECT_EQ(dir.read("track.bat").substr(0, 16), before == 631 ? "call idletsk.bat" : "call UO-22.bat\r\n")
            << before;
    }
}

TEST_F(MainLoop, InterruptedIdlePromptHoldsTheIdleTaskBack)
{
    fake.clock.set(kNoon - 1200);
    station.config.idleTaskRunSeconds = 600;
    fake.keyboard.keyAt((kNoon - 1200) * 1000LL + 500, 'q');
    run();
    EXPECT_TRUE(loop.idleHeldBack);
    EXPECT_TRUE(keysHandled.empty());  // the prompt took the key
    EXPECT_EQ(dir.read("track.bat").substr(0, 14), "call UO-22.bat");
}

TEST_F(MainLoop, XAtThePassPromptKeepsThePreviousTrackBatch)
{
    dir.write("track.bat", "previous");
    fake.keyboard.keyAt((kNoon - 29) * 1000LL + 1500, 'X');
    run();
    EXPECT_EQ(station.end.exitCode, 1);
    EXPECT_EQ(dir.read("track.bat"), "previous");
    EXPECT_EQ(station.list.currentPass, 1);  // the hand-over was cancelled
}

TEST_F(MainLoop, StartUpPromptKeyIsHandledInTheFirstTurn)
{
    fake.clock.set(kNoon - 45);  // inside the alarm window already
    fake.keyboard.keyAt((kNoon - 45) * 1000LL + 300, '+');
    startOfRun(station, loop, parts);
    EXPECT_EQ(loop.pendingKey, '+');
    EXPECT_TRUE(loop.promptShown);
    fake.keyboard.keyAt((kNoon - 20) * 1000LL, 'x');
    runMainLoop(station, loop, parts);
    EXPECT_EQ(keysHandled.front(), '+');
}

TEST_F(MainLoop, WithoutExitToTrackRunsTrackBatchAndCarriesOnUntilThePassesRunOut)
{
    station.config.exitToTrack = 0;
    dir.write("UO-22.bat", "copy quorvel.pri ran-uo22.txt\r\n");
    dir.write("AO-16.bat", "copy quorvel.pri ran-ao16.txt\r\n");
    run();
    EXPECT_TRUE(dir.exists("ran-uo22.txt"));
    EXPECT_TRUE(dir.exists("ran-ao16.txt"));
    ASSERT_TRUE(station.end.fatal);
    EXPECT_EQ(station.end.message, "\nQuorvel Ran Out Of Passes\n");
    EXPECT_TRUE(station.end.pauseWritten);  // the fatal exit keeps this pause
    EXPECT_EQ(dir.read("track.bat"), "cls\r\n@Echo Hit ^C to abort, out of passes\r\n@PAUSE\r\n");
    // Each pass was handed over as often as its satellite allows (3 and 2).
    std::string log = dir.read("pass.log");
    EXPECT_NE(log.find("  3  UO-22"), std::string::npos) << log;
    EXPECT_NE(log.find("  2  AO-16"), std::string::npos) << log;
    EXPECT_EQ(log.find("  4  UO-22"), std::string::npos) << log;
}

TEST_F(MainLoop, AfterAChildRunTheFirstReloadedPassIsCurrentAndTheIdleTaskMayComeAgain)
{
    station.config.exitToTrack = 0;
    station.config.idleTaskRunSeconds = 600;
    fake.clock.set(kNoon - 1200);
    // A pass already down stands before UO-22 and is not current.
    station.list.passes.insert(station.list.passes.begin(), makePass("AO-16", kNoon - 4000, 10, 25));
    station.list.currentPass = 1;
    dir.write("UO-22.bat", "copy quorvel.pri ran-uo22.txt\r\n");
    dir.write("idletsk.bat", "copy quorvel.pri ran-idle.txt\r\n");
    // The first idle prompt is interrupted: no idle task until track.bat has run.
    fake.keyboard.keyAt((kNoon - 1200) * 1000LL + 500, 'q');
    fake.keyboard.keyAt((kNoon + 120) * 1000LL, 'x');
    run();
    EXPECT_EQ(station.end.exitCode, 1) << station.end.message;
    std::string log = dir.read("pass.log");
    // The reloaded list starts with UO-22 again, so it runs up to its limit of 3.
    EXPECT_NE(log.find("  3  UO-22"), std::string::npos) << log;
    EXPECT_EQ(log.find("AO-16"), std::string::npos) << log;
    EXPECT_TRUE(dir.exists("ran-uo22.txt"));
    // With UO-22 done, AO-16 is two hours away: the idle task runs again.
    EXPECT_TRUE(dir.exists("ran-idle.txt"));
    // Each idle run reloads the list with the spent UO-22 first; the idle
    // task comes in the first second, before UO-22 is passed by again.
    EXPECT_EQ(station.list.currentPass, 0);
}

TEST_F(MainLoop, ResidentClockUpkeepEveryTenMinutesAfterTheFirstTurn)
{
    for (int minutes : {0, 10}) {
        testing::FakeHost host2(kNoon - 1500);
        platform::Host h = host2.host();
        Station s(h);
        testing::FakeHardwareClock hardware(host2.clock);
        s.hardwareClock = &hardware;
        s.config.residentClockMinutes = static_cast<std::int16_t>(minutes);
        s.list.passes = {makePass("UO-22", kNoon, 10, 40)};
        host2.keyboard.keyAt((kNoon - 200) * 1000LL, 'x');
        LoopState l;
        runMainLoop(s, l, parts);
        // Each correction sets the clock once (and waits on its report box).
        EXPECT_EQ(host2.clock.setTimes.size(), minutes == 0 ? 0u : 2u) << minutes;
    }
}

TEST_F(MainLoop, DailyBatchRunsOnceInTheFirstSecondAfterItsTime)
{
    fake.clock.set(kNoon - 1810);
    station.config.dailyBatchTime = "11:30";
    station.config.dailyBatchRunSeconds = 600;
    dir.write("daily.bat", "copy quorvel.pri daily-ran.txt\r\n");
    fake.keyboard.keyAt((kNoon - 1700) * 1000LL, 'x');
    run();
    EXPECT_TRUE(dir.exists("daily-ran.txt"));
    std::string target;
    platform::putI32(target, kNoon - 1800);
    EXPECT_EQ(dir.read("quorvel1.dat"), target);
}

TEST_F(MainLoop, ACommandThatLeavesNoPassEndsLikeRunningOutOfPasses)
{
    parts.onKey = [](Station& s, int) {
        s.list.passes.clear();  // as menu choice 2 when the search finds nothing
        return LoopExit::none;
    };
    fake.keyboard.keyAt((kNoon - 100) * 1000LL, 'g');
    run();
    ASSERT_TRUE(station.end.fatal);
    EXPECT_EQ(station.end.message, "\nQuorvel Ran Out Of Passes\n");
}

TEST_F(MainLoop, NoSatelliteWindowWithTwentyTwoPassRows)
{
    const int& windowDraws = parts.windowDraws;
    station.config.passesToDisplay = 22;
    fake.keyboard.keyAt((kNoon - 100) * 1000LL, 'x');
    run();  // the redraw of the start and a second of waiting
    EXPECT_EQ(windowDraws, 0);
    station.config.passesToDisplay = 21;
    redrawMain(station, parts, true);
    EXPECT_EQ(windowDraws, 1);
}

TEST_F(MainLoop, CommandPageAndMuteAreSavedAtEveryExit)
{
    station.commandPage = 3;
    station.style.soundMuted = true;
    fake.keyboard.keyAt((kNoon - 100) * 1000LL, 'x');
    run();
    EXPECT_EQ(dir.read("quorvel3.dat"), std::string("\x03\x00\x01\x00", 4));
}

TEST_F(MainLoop, SteersEverySecondAndHandsThePassToOrbitDrv)
{
    testing::FakeDrivers& drivers = fake.drivers();
    drivers.load(99, {tracking::HandlerKind::RotorOrbit});
    station.config.orbitdrvTrackOnExit = 1;
    station.config.KCTdisableDelay = 0;
    station.config.changeRdDisplay = 1;
    station.keps.sets[0] = testing::sampleKepSet("UO-22");
    station.keps.count = 1;
    station.rotorSatelliteIndex = 0;
    run();
    ASSERT_EQ(station.end.exitCode, 0) << station.end.message;
    std::vector<std::string> calls = drivers.functions();
    auto count = [&](const char* f) { return std::count(calls.begin(), calls.end(), f); };
    // From 11:58:00 to the hand-over at 11:59:33: one target and one box a second.
    EXPECT_GE(count("04"), 85);
    EXPECT_GE(count("00"), 85);
    // startOfRun ends switching RotorDRV's display to Quorvel's layout, before the loop steers.
    auto firstSwitch = std::find(calls.begin(), calls.end(), "15");
    ASSERT_NE(firstSwitch, calls.end());
    EXPECT_LT(firstSwitch, std::find(calls.begin(), calls.end(), "04"));
    EXPECT_EQ(drivers.calls[static_cast<std::size_t>(firstSwitch - calls.begin())].in.al(), 0);
    // After track.bat: OrbitDRV loaded (no flip step with rotorStop -1), then the display back.
    auto load = std::find(calls.begin(), calls.end(), "FB");
    ASSERT_NE(load, calls.end());
    EXPECT_EQ(std::vector<std::string>(load - 3, calls.end()),
              (std::vector<std::string>{"09", "FE", "FD", "FB", "FC", "FA", "05", "0C", "0B", "09", "FE", "FD", "15"}));
    EXPECT_EQ(drivers.calls.back().in.al(), 1);
    EXPECT_EQ(count("7F"), 0);
    EXPECT_EQ(drivers.station(99)->orbit()->name(), "UO-22");
    EXPECT_EQ(station.rotorSatelliteIndex, -1);  // OrbitDRV's enables end Quorvel's steering
}

// OrbitDRV that never answers its load: the hand-over tries again for a
// few seconds (the error box is the driver side's), notes it in the pass
// log, and goes on.
TEST_F(MainLoop, AHandOverWhoseLoadNeverCompletesIsSaidAndLogged)
{
    testing::FakeDrivers& drivers = fake.drivers();
    drivers.load(99, {tracking::HandlerKind::RotorOrbit});
    drivers.silentCalls[0xFD] = 1000;
    station.config.orbitdrvTrackOnExit = 1;
    station.config.KCTdisableDelay = 0;
    station.keps.sets[0] = testing::sampleKepSet("UO-22");
    station.keps.count = 1;
    run();
    ASSERT_EQ(station.end.exitCode, 0) << station.end.message;
    std::vector<std::string> calls = drivers.functions();
    EXPECT_GE(std::count(calls.begin(), calls.end(), "FB"), 2);  // tried again
    EXPECT_EQ(dir.read("pass.log"),
              "  1  UO-22 time=11:59:39 aos=12:00:00 los=12:10:00 date=02DEC24 el=40 OrbitDRV not loaded\r\n");
}

// The screen saver in the loop: blank after screenSaveSeconds key-free
// seconds, which stops the status lines and lets the event times be kept
// up to date (screenBlankCalculate); keys while it shows are dropped.
class SaverInTheLoop : public MainLoop {
protected:
    void configure(int delay, int backgroundWork)
    {
        station.config.screenSaver.screenSaveSeconds = static_cast<std::int16_t>(delay);
        station.config.screenSaver.screenBlankCalculate = static_cast<std::int16_t>(backgroundWork);
        station.config.screenSaver.screenSaveMode = 0;
        station.configureSaver();
    }
    static constexpr std::int32_t kStart = kNoon - 120;
};

TEST_F(SaverInTheLoop, ShowsAfterTheDelayAndKeepsTheEventTimesInsteadOfTheStatusLines)
{
    configure(3, 1);
    run();
    ASSERT_TRUE(station.end.ended);
    // The third key-free tick (the first is the loop's first second) shows the saver.
    ASSERT_FALSE(parts.statusSeconds.empty());
    EXPECT_EQ(parts.statusSeconds.back(), kStart + 1);
    ASSERT_FALSE(parts.nextEventSeconds.empty());
    EXPECT_EQ(parts.nextEventSeconds.front(), kStart + 2);
    EXPECT_EQ(parts.nextEventSeconds.back(), kNoon - 29);  // the start second hands over
    EXPECT_FALSE(station.saver.showing());                 // taken down for the hand-over
}

TEST_F(SaverInTheLoop, WithoutBackgroundWorkNothingIsUpdatedWhileItShows)
{
    configure(3, 0);
    run();
    EXPECT_TRUE(parts.nextEventSeconds.empty());
    EXPECT_EQ(parts.statusSeconds.back(), kStart + 1);
}

TEST_F(SaverInTheLoop, AKeyWhileItShowsIsDroppedAndTheMainScreenComesBackWithTheWindow)
{
    configure(3, 1);
    fake.keyboard.keyAt((kStart + 10) * 1000LL + 300, 'x');  // would end the program if handled
    run();
    EXPECT_TRUE(keysHandled.empty());
    EXPECT_EQ(station.end.exitCode, 0);  // the pass was handed over as usual
    // The tick of second 11 takes the key and draws the main screen (its
    // status lines and satellite window); three key-free ticks later, at
    // second 14, the saver shows again.
    auto afterKey = std::find_if(parts.statusSeconds.begin(), parts.statusSeconds.end(),
                                 [](std::int32_t t) { return t > kStart + 1; });
    ASSERT_NE(afterKey, parts.statusSeconds.end());
    EXPECT_EQ(*afterKey, kStart + 11);
    EXPECT_EQ(parts.statusSeconds.back(), kStart + 13);
    EXPECT_GT(parts.windowDraws, 0);
    ASSERT_FALSE(parts.nextEventSeconds.empty());
    EXPECT_EQ(std::count_if(parts.nextEventSeconds.begin(), parts.nextEventSeconds.end(),
                            [](std::int32_t t) { return t > kStart + 10 && t < kStart + 14; }),
              0);
}

TEST_F(SaverInTheLoop, KeysRestartTheIdleCountAndCtrlBShowsItAtTheNextTick)
{
    configure(5, 1);
    std::vector<int> idleAtKey;
    parts.onKey = [&](Station& s, int key) {
        idleAtKey.push_back(s.saver.idleSeconds());
        if (key == platform::key::ctrl('b')) s.saver.startNow();
        return LoopExit::none;
    };
    fake.keyboard.keyAt((kStart + 2) * 1000LL + 500, 'a');
    fake.keyboard.keyAt((kStart + 5) * 1000LL + 500, 'a');
    fake.keyboard.keyAt((kStart + 40) * 1000LL + 500, ' ');  // ends the first showing, dropped
    fake.keyboard.keyAt((kStart + 42) * 1000LL + 500, platform::key::ctrl('b'));
    run();
    EXPECT_EQ(idleAtKey, (std::vector<int>{0, 0, 0}));
    // After a key the loop does the second's work at once: the tick of
    // second 5 counts 1, and the fifth, second 9, shows the saver.
    ASSERT_FALSE(parts.nextEventSeconds.empty());
    EXPECT_EQ(parts.nextEventSeconds.front(), kStart + 9);
    // Ctrl-B: the next tick (the same second's, at once) shows it again.
    auto firstAfterCtrlB = std::find_if(parts.nextEventSeconds.begin(), parts.nextEventSeconds.end(),
                                        [](std::int32_t t) { return t > kStart + 41; });
    ASSERT_NE(firstAfterCtrlB, parts.nextEventSeconds.end());
    EXPECT_EQ(*firstAfterCtrlB, kStart + 42);
}

}  // namespace
}  // namespace quorvel::scheduler
