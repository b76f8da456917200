// The fake Host parts; see fakes.h.
#include "support/fakes.h"

#include "support/fake_drivers.h"

#include <gtest/gtest.h>

namespace quorvel::testing {

// Keeps the fakes on one simulated time line. Keyboard reads and waits push the shared FakeClock
// on to the next scripted key or the deadline, and the speaker times its tones by the same clock.
// Screen and command fakes record first and then call their optional hooks, so a hook already sees
// the new entry.
int FakeClock::setTime(std::int32_t calendarSeconds, std::string* why)
{
    if (refuseSetTime) {
        if (why) *why = "no permission to set the system clock";
        return refuseSetTime;
    }
    setTimes.push_back(calendarSeconds);
    set(calendarSeconds);
    return 0;
}

std::string screenText(const platform::Screen& screen)
{
    std::string text;
    for (int row = 1; row <= platform::kScreenRows; ++row) text += screen.rowText(row) + "\n";
    return text;
}

void HeadlessScreen::present()
{
    presented.push_back(screenText(*this));
    if (onPresent) onPresent();
}

void ScriptedKeyboard::type(const std::string& text)
{
    for (char c : text) typeKey(static_cast<unsigned char>(c));
}

// Only the front key is looked at: one queued behind a later key stays unavailable until that key
// is read.
bool ScriptedKeyboard::keyAvailable() { return !keys_.empty() && keys_.front().at <= clock_.milliseconds(); }

int ScriptedKeyboard::readKey()
{
    if (keys_.empty()) {
        ADD_FAILURE() << "the program waited for a key, but the script has none left";
        // ADD_FAILURE records the failure without stopping the test, so the caller still needs a
        // key to go on with.
        return platform::key::kEscape;
    }
    clock_.advanceTo(keys_.front().at);
    int key = keys_.front().key;
    keys_.pop_front();
    return key;
}

bool ScriptedKeyboard::waitForKeyOrTimeout(int timeoutMs)
{
    if (keyAvailable()) return true;
    // At 1000 ms with a timeout of 500, a key due at 1300 moves the clock to 1300 and gives true;
    // one due at 1600 leaves the clock at 1500, gives false and stays queued. A negative timeout
    // counts as 0.
    std::int64_t deadline = clock_.milliseconds() + (timeoutMs > 0 ? timeoutMs : 0);
    if (!keys_.empty() && keys_.front().at <= deadline) {
        clock_.advanceTo(keys_.front().at);
        return true;
    }
    clock_.advanceTo(deadline);
    return false;
}

void RecordingSpeaker::toneOn(int frequencyHz)
{
    // Changing pitch without a toneOff closes the running tone first, so both appear in tones.
    if (on_) toneOff();
    on_ = true;
    frequency_ = frequencyHz;
    since_ = clock_.milliseconds();
}

void RecordingSpeaker::toneOff()
{
    if (!on_) return;
    on_ = false;
    tones.push_back({frequency_, since_, clock_.milliseconds() - since_});
}

int RecordingCommands::run(const std::string& commandLine)
{
    lines.push_back(commandLine);
    return onRun ? onRun(commandLine) : errorlevel;
}

FakeHost::FakeHost(std::int32_t startSeconds)
    : clock(startSeconds), keyboard(clock), speaker(clock), drivers_(std::make_unique<FakeDrivers>(clock))
{
}

// Defined here because the header only declares FakeDrivers, and unique_ptr needs the complete
// type to delete it.
FakeHost::~FakeHost() = default;

platform::Host FakeHost::host() { return platform::Host{screen, keyboard, clock, speaker, commands, *drivers_}; }

}  // namespace quorvel::testing
