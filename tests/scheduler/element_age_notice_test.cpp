// Stale element sets on the main screen, over simulated time in a scratch
// station with the real element files: nothing while the sets are fresh,
// their age in the window's bottom border once they are 14 days old (at
// that day, without a restart), gone after track.bat brought fresh sets, and
// never a wait nor a cell of the due pass's prompt.
#include "scheduler/element_age_notice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/local_zone.h"
#include "scheduler/program.h"
#include "station/element_age.h"
#include "station/kep_loader.h"
#include "station/pass_file.h"
#include "support/fakes.h"
#include "support/interpreted_host.h"
#include "support/scratch_dir.h"

namespace quorvel::scheduler {
namespace {

constexpr std::int32_t kDay = 86400;
constexpr std::int32_t kEpochWeek = 1733140800;     // 2024-12-02 12:00:00 UTC: the 2024 sets are fresh
constexpr std::int32_t kBulletinWeek = 1791460800;  // 2026-10-08 12:00:00 UTC: the 2026 bulletin's week
constexpr int kLoopWaitMs = 1000;                   // the main loop's wait for the next second
constexpr const char* kPrompt = "Press Cmd Key (+) Now to";

std::string dataFile(const char* name)
{
    std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string row(const std::string& screen, int number)
{
    std::istringstream lines(screen);
    std::string line;
    for (int i = 0; i < number; ++i) std::getline(lines, line);
    return line;
}

// The scripted keys, with the screen and the clock kept at every wait.
class WatchingKeyboard : public platform::Keyboard {
public:
    WatchingKeyboard(testing::FakeHost& fake) : fake_(fake) {}
    bool keyAvailable() override { return fake_.keyboard.keyAvailable(); }
    int readKey() override { return fake_.keyboard.readKey(); }
    bool waitForKeyOrTimeout(int timeoutMs) override
    {
        waits.push_back({fake_.clock.milliseconds(), timeoutMs, testing::screenText(fake_.screen)});
        return fake_.keyboard.waitForKeyOrTimeout(timeoutMs);
    }
    struct Wait {
        std::int64_t atMs;
        int timeoutMs;
        std::string screen;
    };
    std::vector<Wait> waits;

private:
    testing::FakeHost& fake_;
};

// Quorvel from start on a schedule of ISS passes at firstAos and two hours
// later, left with x at leaveAt.
struct QuorvelRun {
    QuorvelRun(std::int32_t start, std::int32_t firstAos, std::int32_t leaveAt)
        : machine(start), keyboard(machine.fake), host(hostWith(machine.fake, keyboard)), station(host)
    {
        machine.beforeRun = [this](const std::string& line) {
            if (line.find("track.bat") != std::string::npos && childRun) childRun();
        };
        dir.write("orbs339n.ele", dataFile("tle-amateur-2024.txt"));
        dir.write("quorvel.pri", "ISS 3 1 0 0 0000-2359\r\nAO-07 5 1 0 0 0000-2359\r\n");
        std::string schedule = std::string("Quorvel Version 1.970 pass file, time is UTC+0\r\n") + kPassFileHeading;
        for (std::int32_t aos : {firstAos, firstAos + 7200}) {
            PassRecord pass;
            pass.aos = aos;
            pass.los = aos + 600;
            pass.maxTime = aos + 300;
            pass.maxElevation = 40;
            pass.name = "ISS";
            pass.priority = 3;
            schedule += formatPassLine(pass);
        }
        dir.write("pass.txt", schedule);
        station.config.swapType = 16;
        station.config.beepMode = 0;
        station.config.numberBeepCycles = 1;
        station.config.sortGenThreshold = 0;
        machine.fake.keyboard.keyAt(static_cast<std::int64_t>(leaveAt) * 1000, 'x');
    }

    static platform::Host hostWith(testing::FakeHost& fake, platform::Keyboard& keyboard)
    {
        platform::Host base = fake.host();
        return platform::Host{base.screen,   keyboard,     base.clock,  base.speaker,
                              base.commands, base.drivers, base.serial, base.breakKey};
    }

    void run() { runStation(station, loop); }

    // The notice of every wait of the main screen, in order ("" where it shows none).
    std::vector<std::string> notices() const
    {
        std::vector<std::string> shown;
        for (const auto& wait : keyboard.waits) {
            if (wait.screen.find("Commands Page") == std::string::npos) continue;
            std::string border = row(wait.screen, 25);
            std::size_t at = border.find("Element sets");
            shown.push_back(at == std::string::npos ? "" : border.substr(at, border.find(" old", at) + 4 - at));
        }
        return shown;
    }

    testing::ScratchDir dir;
    testing::InterpretedHost machine;
    WatchingKeyboard keyboard;
    platform::Host host;
    Station station;
    LoopState loop;
    std::function<void()> childRun;
};

// The first instant at which the newest set of the run's station is 14 days old.
std::int32_t staleFrom(const orbit::KepTable& keps, const PriorityTable& priorities)
{
    std::int32_t fresh = kEpochWeek, stale = kEpochWeek + 60 * kDay;
    while (stale - fresh > 1) {
        std::int32_t middle = fresh + (stale - fresh) / 2;
        auto age = stationElementAge(keps, priorities, console::dayNumberAt(middle));
        (age && *age >= kStaleElementDays ? stale : fresh) = middle;
    }
    return stale;
}

TEST(ElementAgeNotice, FreshSetsShowNothingAndTheAgeComesAtItsDayWithoutARestart)
{
    std::int32_t staleAt = 0;
    {
        QuorvelRun fresh(kEpochWeek, kEpochWeek + 3 * 3600, kEpochWeek + 20);
        fresh.run();
        ASSERT_FALSE(fresh.station.end.fatal) << fresh.station.end.message;
        std::vector<std::string> notices = fresh.notices();
        ASSERT_GT(notices.size(), 10u);
        for (const std::string& notice : notices) EXPECT_EQ(notice, "");
        staleAt = staleFrom(fresh.station.keps, fresh.station.priorities);
    }
    // Running across the instant the sets turn 14 days old.
    QuorvelRun across(staleAt - 10, staleAt + 3 * 3600, staleAt + 10);
    across.run();
    ASSERT_FALSE(across.station.end.fatal) << across.station.end.message;
    std::vector<std::string> notices = across.notices();
    ASSERT_GT(notices.size(), 15u);
    EXPECT_EQ(notices.front(), "");
    EXPECT_EQ(notices.back(), "Element sets 14 days old");
    // Set into the window's bottom border (code page 437 double lines).
    std::string border = row(across.keyboard.waits.back().screen, 25);
    EXPECT_NE(border.find("\xC8\xCD"), std::string::npos) << border;
    EXPECT_NE(border.find("\xB5 Element sets 14 days old \xC6\xBC"), std::string::npos) << border;
}

TEST(ElementAgeNotice, NeitherWaitsNorCoversTheDuePassPromptAndGoesWithFreshSets)
{
    // Two-year-old sets; track.bat of the due pass brings the 2026 bulletin.
    QuorvelRun run(kBulletinWeek, kBulletinWeek + 120, kBulletinWeek + 300);
    run.childRun = [&run] {
        run.childRun = nullptr;
        run.dir.write("orbs340n.ele", dataFile("tle-amsat-bulletin-2026.txt"));
    };
    run.run();
    ASSERT_FALSE(run.station.end.fatal) << run.station.end.message;
    EXPECT_EQ(run.station.keps.currentKepFile, "orbs340n.ele");

    bool promptSeen = false, shownBeforeHandOver = false, goneAfter = false;
    std::int64_t lastMs = static_cast<std::int64_t>(kBulletinWeek) * 1000;
    for (const auto& wait : run.keyboard.waits) {
        bool prompt = wait.screen.find(kPrompt) != std::string::npos;
        bool notice = row(wait.screen, 25).find("days old") != std::string::npos;
        // Nothing waits but the loop's second and the prompt's delay; nothing
        // but the loop's own work passes between waits.
        if (!prompt) {
            EXPECT_LE(wait.timeoutMs, kLoopWaitMs) << wait.screen;
        }
        EXPECT_LE(wait.atMs - lastMs, kLoopWaitMs + 2000) << wait.screen;
        lastMs = wait.atMs;
        if (prompt) {
            promptSeen = true;
            EXPECT_EQ(row(wait.screen, 1).rfind(kPrompt, 0), 0u) << wait.screen;
            EXPECT_EQ(row(wait.screen, 2).rfind("interrupt pass execution!", 0), 0u) << wait.screen;
            EXPECT_TRUE(notice) << wait.screen;
        }
        if (!promptSeen && notice) shownBeforeHandOver = true;
        if (promptSeen && wait.screen.find("Commands Page") != std::string::npos) goneAfter = !notice;
    }
    EXPECT_TRUE(promptSeen);
    EXPECT_TRUE(shownBeforeHandOver);
    EXPECT_TRUE(goneAfter);
}

}  // namespace
}  // namespace quorvel::scheduler
