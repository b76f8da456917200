// The console entry toolkit: framed boxes centred on the 80 x 25 screen for
// messages and prompts, the speaker beep, single keys, one-line answers and
// numbers, and the wait for a key with a time-out. It keeps no state: the
// screen background colour, the frame colour and the mute flag come in a
// ConsoleStyle that the caller owns.
//
// The console folder holds what every subsystem shows or asks through the
// Host: this toolkit, the time and date texts (time_text.h) and the clock
// upkeep with its drift correction (clock_upkeep.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"
#include "textmode/screen.h"

namespace quorvel::console {

// The settings and flag every box reads.
struct ConsoleStyle {
    int backgroundColor = 0;  // screen background (configuration backgroundColor)
    int borderColor = 7;      // frame colour (configuration borderColor)
    bool soundMuted = false;  // toggled by a keyboard command
};

// How messageBox behaves after drawing.
enum MessageMode : std::int16_t {
    kMessageStays = 0,     // no beep, no wait; shown at once, it stays until the screen is redrawn
    kMessageTimed = 1,     // beep, wait up to the time-out (a key ends it), clear
    kMessageWaitKey = 2,   // beep, "Hit any key to continue", wait for a key, clear
    kMessageKeepOpen = 3,  // beep, timed wait, the box stays the output window
};

// Size of the shared buffer that messages and prompts are formatted in.
inline constexpr std::size_t kLineBufferSize = 300;

// printf-style formatting into a text of at most kLineBufferSize - 1 characters.
std::string formatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

void openBox(platform::Host& host, const ConsoleStyle& style, std::string_view text, int extraRows, int background,
             int foreground, int minimumWidth);
void drawFrame(platform::Host& host, const ConsoleStyle& style, int left, int top, int right, int bottom,
               int background, int foreground);
void closeBox(platform::Host& host, int background, int foreground);
void messageBox(platform::Host& host, const ConsoleStyle& style, std::string_view text, int mode, int background,
                int foreground, int timeoutMs);

std::int16_t singleKeypressEntry(platform::Host& host, const ConsoleStyle& style, std::string_view prompt,
                                 bool hexDigits, bool keepBox);
char dataEntry(platform::Host& host, const ConsoleStyle& style, std::string_view prompt);
// buffer holds the prompt on entry and the answer afterwards. maxLength is
// held in one byte (it counts modulo 256). The box stays open.
std::string& textEntry(platform::Host& host, const ConsoleStyle& style, std::string& buffer, int maxLength,
                       int minimumWidth);
// One answer typed at the cursor, echoed, Backspace taking back: at most
// maxCharacters characters (codes below 128), ended by Enter.
std::string readAnswer(platform::Host& host, int maxCharacters);
std::int16_t enterNumber(platform::Host& host, const ConsoleStyle& style, std::string& buffer);
std::int32_t enterLongNumber(platform::Host& host, const ConsoleStyle& style, std::string_view prompt);

// The whole screen as its window, cleared in the background colour.
void clearScreen(platform::Host& host, int backgroundColor);

int readKey(platform::Host& host);                    // waits for a key
int waitForKey(platform::Host& host, int timeoutMs);  // key code, or 0 when the time is up
// The key a box showing text waits for. Unattended (host.unattended), the
// wait ends by itself after the station's key wait, as Enter would end it,
// and the station's log gets the box's text on one line.
int readBoxKey(platform::Host& host, std::string_view text);
// The text on one line: its line breaks and the blanks around them become one blank.
std::string oneLine(std::string_view text);
void speakerOn(platform::Host& host, const ConsoleStyle& style, int frequencyHz);
void beep(platform::Host& host, const ConsoleStyle& style);  // 800 Hz for 50 ms, unless muted

}  // namespace quorvel::console
