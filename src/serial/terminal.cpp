/*
 * Runs an interactive terminal over the host's serial port. After the baud rate is checked and the
 * port opened, one loop polls the clock, the keyboard and the port in turn, and the key handler
 * sends bytes or starts an upload, a log or the return to the caller. A session struct carries the
 * log file and the flags between these steps, and the flags decide which status line entries
 * blink. Received text stays in a window above the status row, which is written cell by cell or
 * borrowed for prompts.
 */
#include "serial/terminal.h"

#include <cstdio>

#include "platform/civil_time.h"
#include "platform/files.h"

namespace quorvel::serial {

namespace {

constexpr std::uint8_t kStatusAttr = 4 | 7 << 4;  // red on light grey
constexpr std::uint8_t kBlink = 0x80;
constexpr char kBar = static_cast<char>(179);
constexpr int kStatusRow = 25;
constexpr int kIdleWaitMs = 20;  // a key or received bytes are looked at this often

void putText(platform::Host& host, int column, std::string_view text, std::uint8_t attr)
{
    for (char c : text) host.screen.putCellAt(column++, kStatusRow, {static_cast<std::uint8_t>(c), attr});
}

// The terminal's own state for one run.
struct Session {
    platform::Host& host;
    const console::ConsoleStyle& style;
    const TerminalSettings& settings;
    const TerminalHooks& hooks;
    int flags = 0;
    std::FILE* log = nullptr;
    // Starts at 0 so that the first turn of the loop sees a new second and draws the clock at
    // once.
    std::int32_t second = 0;

    // Valid only once openSerialPort has returned 0, which rules out a null host.serial.
    platform::SerialPort& port() { return *host.serial; }
    void useWindow()
    {
        host.screen.setWindow(1, 1, 80, 24);
        host.screen.setTextColor(settings.textColor);
        host.screen.setTextBackground(settings.backColor);
    }
};

void failureOnStatusLine(Session& s, const std::string& text)
{
    // The message overwrites the status line, so callers redraw it afterwards.
    statusLinePrompt(s.host, text, false);
    console::speakerOn(s.host, s.style, 800);
    s.host.clock.sleepMs(50);
    s.host.speaker.toneOff();
    s.host.clock.sleepMs(2000);
}

void toggleLogging(Session& s)
{
    if (s.log) {
        std::fclose(s.log);
        s.log = nullptr;
        s.flags &= ~kLogging;
    } else {
        std::string path = statusLinePrompt(s.host, "Enter download file path? ", true);
        // An empty answer appends to quorvel.log; a named file is overwritten from the start.
        s.log = path.empty() ? platform::openFile("quorvel.log", "ab") : platform::openFile(path, "wb");
        if (s.log) {
            s.flags |= kLogging;
        } else {
            failureOnStatusLine(s, console::formatLine("Error opening %s, logfile attempt aborted", path.c_str()));
        }
    }
    drawTerminalStatus(s.host, s.settings.port.port, s.flags);
}

void promptedUpload(Session& s)
{
    std::string path = statusLinePrompt(s.host, "Enter path to upload file? ", true);
    // Set only after the prompt, so the entry blinks for the transfer itself; both outcomes reach
    // the line that clears it.
    s.flags |= kUploading;
    drawTerminalStatus(s.host, s.settings.port.port, s.flags);
    if (std::FILE* file = platform::openFile(path, "rb")) {
        sendAsciiFile(s.host, s.port(), file, s.settings.upload);  // echoed, not logged
        std::fclose(file);
    } else {
        failureOnStatusLine(s, console::formatLine("Error could not open %s, upload aborted", path.c_str()));
    }
    s.flags &= ~kUploading;
    drawTerminalStatus(s.host, s.settings.port.port, s.flags);
}

void drawClock(Session& s)
{
    std::string time = platform::standardDateText(s.host.clock.now()).substr(11, 8);
    bool blink = s.hooks.clockBlinks && s.hooks.clockBlinks();
    // Fills columns 1 to 11: bar, blank, eight characters of time, blank. The status text starts
    // at column 11 with a blank too, so the two can be drawn in either order.
    putText(s.host, 1, std::string(1, kBar) + " " + time + " ", blink ? kStatusAttr | kBlink : kStatusAttr);
}

// A key typed: true when it was F1.
bool handleKey(Session& s, int key)
{
    using namespace platform::key;
    if (key == kF1) return true;
    if (key == kF2) {
        promptedUpload(s);
    } else if (key == kF3) {
        toggleLogging(s);
    } else if ((key >= kF4 && key <= kF10) || key == kF11 || key == kF12) {
        // F4 to F10 give 0 to 6; F11 and F12 are counted from F11's own code and give 7 and 8.
        std::size_t index =
            key >= kF11 ? static_cast<std::size_t>(key - kF11 + 7) : static_cast<std::size_t>(key - kF4);
        std::string bytes = functionKeyBytes(s.settings.functionKeys[index]);
        if (!bytes.empty()) s.port().sendBlock(bytes);
    } else {
        s.port().sendByte(static_cast<std::uint8_t>(key & 0xFF));
    }
    return false;
}

void runSession(Session& s)
{
    platform::BreakKey* breakKey = s.host.breakKey;
    for (;;) {
        // Uploads and prompts run inside handleKey, so the hooks and the clock wait until they
        // return.
        if (s.host.clock.now() != s.second) {
            s.second = s.host.clock.now();
            if (s.hooks.everySecond) s.hooks.everySecond();
            drawClock(s);
            s.host.screen.present();
        }
        if (s.host.keyboard.keyAvailable()) {
            if (handleKey(s, s.host.keyboard.readKey())) return;
        } else if (breakKey && breakKey->takeBreak()) {
            // Sends a break on as Ctrl-C (3), but only when no key is waiting.
            s.port().sendByte(3);
        }
        echoReceived(s.host, s.port(), s.settings.upload.tabWidth, s.log);
        s.host.keyboard.waitForKeyOrTimeout(kIdleWaitMs);
    }
}

}  // namespace

TerminalSettings terminalSettings(const Config& config)
{
    return {terminalPortSettings(config),
            {config.asciiTransferDelay, config.expandTabs, config.addUploadLF != 0},
            config.termTextColor,
            config.termBackColor,
            config.termFkey};
}

TerminalSettings trakBoxTerminalSettings(const Config& config)
{
    return {trakBoxPortSettings(config),
            {config.tbasciiTransferDelay, config.expandTabs, false},
            config.termTextColor,
            config.termBackColor,
            config.termFkey};
}

std::string functionKeyBytes(const std::string& text)
{
    // "CQ^" sends CQ and CR, "^" alone just CR, and "A^B" goes out unchanged.
    if (!text.empty() && text.back() == '^') return text.substr(0, text.size() - 1) + "\r";
    return text;
}

void drawTerminalStatus(platform::Host& host, int port, int flags)
{
    // With a one-digit port this ends at column 40; the upload entry fills 41 to 62 and the log
    // entry 64 to 79, with bars at 63 and 80. Changing the length of a text means moving the
    // columns after it.
    putText(host, 11, console::formatLine(" %c Com%1d %c F1 Exit To Quorvel %c", kBar, port, kBar, kBar), kStatusAttr);
    std::uint8_t upload = (flags & kUploading) != 0 ? kStatusAttr | kBlink : kStatusAttr;
    std::uint8_t logging = (flags & kLogging) != 0 ? kStatusAttr | kBlink : kStatusAttr;
    putText(host, 41, " F2 Upload Ascii File ", upload);
    putText(host, 63, std::string(1, kBar), kStatusAttr);
    putText(host, 64, " F3 Log To Disk ", logging);
    putText(host, 80, std::string(1, kBar), kStatusAttr);
    host.screen.present();
}

std::string statusLinePrompt(platform::Host& host, const std::string& text, bool input)
{
    platform::Screen& screen = host.screen;
    platform::TextWindow saved = screen.image().window;
    int x = screen.whereX(), y = screen.whereY();
    std::uint8_t attr = screen.image().attr;
    screen.setWindow(1, kStatusRow, 80, kStatusRow);
    screen.setTextAttr(kStatusAttr);
    screen.clearWindow();
    screen.write(text.substr(0, 79));
    screen.present();
    std::string answer = input ? console::readAnswer(host, 79) : std::string();
    // The window is restored before the cursor, because the saved position counts from that
    // window's corner.
    screen.setWindow(saved.left, saved.top, saved.right, saved.bottom);
    screen.setTextAttr(attr);
    screen.gotoXY(x, y);
    return answer;
}

void runTerminal(platform::Host& host, const console::ConsoleStyle& style, const TerminalSettings& settings,
                 const TerminalHooks& hooks)
{
    Session s{host, style, settings, hooks};
    host.screen.wholeScreenWindow();
    host.screen.setTextColor(settings.textColor);
    host.screen.setTextBackground(settings.backColor);
    host.screen.clearWindow();
    host.screen.setCursorVisible(true);
    drawTerminalStatus(host, settings.port.port, 0);
    if (!supportedBaudRate(settings.port.baud)) {
        host.screen.wholeScreenWindow();
        unsupportedBaudBox(host, style, settings.port.baud);
        return;
    }
    if (openSerialPort(host, style, settings.port) != 0) return;
    s.useWindow();
    runSession(s);
    s.port().close();
    // A log still running when F1 is typed is closed here.
    if (s.log) std::fclose(s.log);
    host.screen.wholeScreenWindow();
}

}  // namespace quorvel::serial
