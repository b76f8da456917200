// A dumb terminal on a serial port, to talk to a TNC, a radio or the
// TrakBox without leaving Quorvel: keys go out, received bytes show in
// rows 1-24, row 25 is the status line with the clock. F1 leaves, F2
// uploads a text file, F3 logs what comes in, F4-F12 send stored strings.
// While it runs the main loop does not (no pass starts); the caller's
// per-second step keeps the rotor steered.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "console/toolkit.h"
#include "host/host.h"
#include "serial/ascii_upload.h"
#include "serial/serial_settings.h"

namespace quorvel::serial {

struct TerminalSettings {
    PortSettings port;
    UploadSettings upload;
    int textColor = 14;
    int backColor = 1;
    std::array<std::string, 9> functionKeys;  // F4 to F12
};

// On the general port (command t) or the TrakBox port (Ctrl-T, no line
// feeds added on upload).
TerminalSettings terminalSettings(const Config& config);
TerminalSettings trakBoxTerminalSettings(const Config& config);

// What the terminal asks of the program each new second.
struct TerminalHooks {
    std::function<void()> everySecond;  // the rotor steered; may be empty
    std::function<bool()> clockBlinks;  // the current pass is within its alarm window; may be empty
};

inline constexpr int kUploading = 1, kLogging = 2;  // terminal flags

// The bytes a function key's string sends: a final "^" becomes a carriage return.
std::string functionKeyBytes(const std::string& text);

void drawTerminalStatus(platform::Host& host, int port, int flags);
// Row 25 cleared in the status colours with text; with input wanted, the
// answer (at most 79 characters) typed after it. The terminal window is
// given back either way.
std::string statusLinePrompt(platform::Host& host, const std::string& text, bool input);

// Runs until F1; the screen is left as the whole-screen window.
void runTerminal(platform::Host& host, const console::ConsoleStyle& style, const TerminalSettings& settings,
                 const TerminalHooks& hooks);

}  // namespace quorvel::serial
