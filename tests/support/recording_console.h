// A line console for tests of the companion programs: keeps everything
// written, the colours set and the screen clears, and a whole fake
// CompanionHost around it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/text_console.h"
#include "support/fakes.h"

namespace quorvel::testing {

class RecordingConsole : public platform::TextConsole {
public:
    void write(std::string_view piece) override { text += piece; }
    void setTextColor(int color) override { colors.push_back(color); }
    void clearScreen() override { ++clears; }
    void setCursorVisible(bool visible) override { cursorVisible = visible; }

    std::string text;
    std::vector<int> colors;
    int clears = 0;
    bool cursorVisible = true;
};

struct FakeCompanionHost {
    explicit FakeCompanionHost(std::int32_t startSeconds = 1700000000)
        : clock(startSeconds), keyboard(clock), speaker(clock)
    {
    }
    FakeClock clock;
    ScriptedKeyboard keyboard;
    RecordingConsole console;
    RecordingSpeaker speaker;
    RecordingCommands commands;
    platform::CompanionHost host() { return platform::CompanionHost{console, keyboard, clock, speaker, commands}; }
};

}  // namespace quorvel::testing
