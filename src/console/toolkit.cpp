// Boxes, prompts and key reading on the text console; see toolkit.h.
#include "console/toolkit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quorvel::console {

using platform::Host;

namespace {

constexpr int kFrameTopLeft = 201, kFrameHorizontal = 205, kFrameTopRight = 187, kFrameVertical = 186,
              kFrameBottomLeft = 200, kFrameBottomRight = 188;
constexpr int kMaxTextWidth = 76;  // widest text whose box still fits across 80 columns
constexpr int kMaxTextRows = 23;   // text rows (with extra rows) whose box fits in 25 rows
constexpr int kEntryBackground = 1, kEntryForeground = 14;
constexpr std::string_view kWaitKeyLine = "Hit any key to continue";
// A box that waits for a key is at least this wide, so that its line starts
// in column 1 or later of the box (half the window width less 11) and ends
// before the frame, however short the text.
constexpr int kWaitKeyBoxWidth = static_cast<int>(kWaitKeyLine.size()) + 2;

// Start offsets of the pieces a text is measured in: it is split at every
// line feed except one in the first position, and each later piece begins
// with its line feed.
std::vector<std::size_t> pieceStarts(std::string_view text)
{
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i);
    return starts;
}

// The line feed that opens a later piece counts as a column, and so does a carriage return:
// "a\nbc" has pieces of 1 and 3 characters and measures 3.
int textWidth(std::string_view text)
{
    std::vector<std::size_t> starts = pieceStarts(text);
    std::size_t widest = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
        widest = std::max(widest, end - starts[k]);
    }
    return static_cast<int>(widest);
}

// The text cut so that its box stays on the screen: pieces of at most
// kMaxTextWidth characters, and no more line feeds than rows allow.
std::string fitText(std::string_view text, int extraRows)
{
    std::vector<std::size_t> starts = pieceStarts(text);
    // Leaves 22 line feeds for a plain box and 20 for one with two extra rows. Either way openBox
    // arrives at a height of 24, which is rows 1 to 25 of the screen.
    int maxLineFeeds = std::max(0, kMaxTextRows - 1 - extraRows);
    std::string out;
    int lineFeeds = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
        std::size_t length = end - starts[k];
        std::string piece(text.substr(starts[k], std::min<std::size_t>(length, kMaxTextWidth)));
        // The return replaces the last character kept, so the piece does not grow past the width
        // limit.
        if (length > piece.size() && text[end - 1] == '\r') piece.back() = '\r';  // a cut line keeps its CR
        lineFeeds += static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
        // Tested before the piece is added, so the text returned never holds more line feeds than
        // allowed.
        if (lineFeeds > maxLineFeeds) break;
        out += piece;
    }
    return out;
}

void writeAt(Host& host, int x, int y, std::string_view text)
{
    host.screen.gotoXY(x, y);
    host.screen.write(text);
}

// Box sized for boxText with two extra rows, the title centred on row 1 and
// the prompt from row 3.
void openEntryBox(Host& host, const ConsoleStyle& style, std::string_view title, std::string_view boxText,
                  std::string_view prompt, int minimumWidth)
{
    // openBox leaves the inside of the box as the window, so the positions below count from there.
    // The two extra rows are the title and the blank row under it. boxText only sets the size;
    // prompt is what gets written.
    openBox(host, style, boxText, 2, kEntryBackground, kEntryForeground, minimumWidth);
    writeAt(host, host.screen.windowWidth() / 2 - static_cast<int>(title.size()) / 2, 1, title);
    writeAt(host, 1, 3, prompt);
}

void clearToScreen(Host& host, const ConsoleStyle& style)
{
    host.screen.setTextBackground(style.backgroundColor);
    host.screen.wholeScreenWindow();
    host.screen.clearWindow();
}

}  // namespace

// A result longer than the buffer is cut at kLineBufferSize - 1 characters. The arguments are not
// type-checked, so a std::string must be passed through c_str() and integers must match their
// length modifiers.
std::string formatLine(const char* format, ...)
{
    char buffer[kLineBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

void drawFrame(Host& host, const ConsoleStyle& style, int left, int top, int right, int bottom, int background,
               int foreground)
{
    platform::Screen& screen = host.screen;
    // With wrapping on, the character in the bottom right corner could scroll the window and spoil
    // the frame. It is switched back on at the end for the text inside.
    screen.setLineWrap(false);
    screen.setWindow(left, top, right, bottom);
    screen.setTextBackground(background);
    screen.clearWindow();
    // A border in the background's own colour would not show, so the next colour is used: border 1
    // on background 1 is drawn in 2.
    screen.setTextColor(background == style.borderColor ? style.borderColor + 1 : style.borderColor);
    int width = screen.windowWidth(), height = screen.windowHeight();
    std::string horizontals(static_cast<std::size_t>(std::max(0, width - 2)), static_cast<char>(kFrameHorizontal));
    writeAt(host, 1, 1,
            std::string(1, static_cast<char>(kFrameTopLeft)) + horizontals + static_cast<char>(kFrameTopRight));
    // The side bars run down to the last row too; the bottom line is written afterwards and puts
    // the corners over them.
    for (int row = 2; row <= height; ++row) {
        writeAt(host, 1, row, std::string(1, static_cast<char>(kFrameVertical)));
        writeAt(host, width, row, std::string(1, static_cast<char>(kFrameVertical)));
    }
    writeAt(host, 1, height,
            std::string(1, static_cast<char>(kFrameBottomLeft)) + horizontals + static_cast<char>(kFrameBottomRight));
    screen.setTextColor(foreground);
    screen.setLineWrap(true);
}

// Draws a centred frame and leaves its inside as the window, cleared and in the box's colours, for
// the caller to write in. The text given here is only measured, and the cursor stays hidden.
void openBox(Host& host, const ConsoleStyle& style, std::string_view text, int extraRows, int background,
             int foreground, int minimumWidth)
{
    int lineFeeds = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    int width = std::min(std::max(textWidth(text) + 2, minimumWidth), kMaxTextWidth + 2);
    int height = std::min(lineFeeds + extraRows + 2, kMaxTextRows + 1);
    // For "Hello" without extra rows, width is 7 and height 2: the frame covers columns 37 to 45
    // and rows 12 to 14. The inner window is columns 39 to 44 of row 13, one column more than the
    // text, so its last character does not cause a wrap.
    int top = 13 - height / 2, bottom = top + height;
    int left = 40 - width / 2, right = left + width + 1;
    drawFrame(host, style, left, top, right, bottom, background, foreground);
    host.screen.setCursorVisible(false);
    host.screen.setWindow(left + 2, top + 1, left + width, bottom - 1);
    host.screen.setTextBackground(background);
    host.screen.setTextColor(foreground);
    host.screen.clearWindow();
}

// Nothing of the earlier screen was saved, so the whole screen is cleared in the colours given.
// Line wrap, which openBox leaves on, goes off again.
void closeBox(Host& host, int background, int foreground)
{
    host.screen.setTextBackground(background);
    host.screen.setTextColor(foreground);
    host.screen.wholeScreenWindow();
    host.screen.clearWindow();
    host.screen.setLineWrap(false);
}

void messageBox(Host& host, const ConsoleStyle& style, std::string_view text, int mode, int background, int foreground,
                int timeoutMs)
{
    int extraRows = mode == kMessageWaitKey ? 2 : 0;
    // The box is sized from the cut text, not the original, so what is written matches the room
    // made for it.
    std::string shown = fitText(text, extraRows);
    openBox(host, style, shown, extraRows, background, foreground, mode == kMessageWaitKey ? kWaitKeyBoxWidth : 0);
    writeAt(host, 1, 1, shown);
    if (mode == kMessageTimed || mode == kMessageWaitKey || mode == kMessageKeepOpen) {
        beep(host, style);
        // The line goes two rows below the end of the text, the rows reserved as extraRows. In the
        // narrowest such box the window is 24 wide, and 24 / 2 - 11 puts it in column 1.
        if (mode == kMessageWaitKey)
            writeAt(host, std::max(1, host.screen.windowWidth() / 2 - 11), host.screen.whereY() + 2, kWaitKeyLine);
        int key = waitForKey(host, timeoutMs);
        // The timed wait comes first even for a box that needs a key; only when it ends without
        // one does readBoxKey take over. It gets the full text, so a report is not shortened to
        // what fitted.
        if (mode == kMessageWaitKey && key == 0) readBoxKey(host, text);
    }
    // A box kept open stays the current window, so the caller can go on writing in it. For a box
    // that stays, the window becomes the whole screen but nothing is cleared, which leaves the box
    // in view.
    if (mode != kMessageKeepOpen) {
        host.screen.setTextBackground(style.backgroundColor);
        host.screen.wholeScreenWindow();
    }
    if (mode == kMessageTimed || mode == kMessageWaitKey) host.screen.clearWindow();
    // A box that stays announces work that looks at no key (loading, saving):
    // the screen is shown now, or the work's own drawing would hide the box.
    if (mode == kMessageStays) host.screen.present();
}

// Returns the value of one digit key, or of a letter a to f when hexDigits is set: "C" is folded
// to "c" and gives 12. Other keys give 0, the same as the digit 0.
std::int16_t singleKeypressEntry(Host& host, const ConsoleStyle& style, std::string_view prompt, bool hexDigits,
                                 bool keepBox)
{
    openEntryBox(host, style, "Single Keypress Entry:", prompt, prompt, 0);
    int key = readKey(host);
    std::int16_t value = 0;
    if (key >= '0' && key <= '9')
        value = static_cast<std::int16_t>(key - '0');
    else if (hexDigits && (key | 0x20) >= 'a' && (key | 0x20) <= 'f' && key < 128)
        value = static_cast<std::int16_t>((key | 0x20) - 'a' + 10);
    // With keepBox the inside of the box remains the window and its contents stay on the screen.
    if (keepBox)
        host.screen.setTextBackground(style.backgroundColor);
    else
        clearToScreen(host, style);
    return value;
}

char dataEntry(Host& host, const ConsoleStyle& style, std::string_view prompt)
{
    openEntryBox(host, style, "Data Entry:", prompt, prompt, 0);
    char key = static_cast<char>(readKey(host));
    clearToScreen(host, style);
    return key;
}

// buffer is both the prompt shown and the place for the answer, so the prompt is gone on return.
// The answer is one character shorter than the limit: maxLength 20 allows 19.
std::string& textEntry(Host& host, const ConsoleStyle& style, std::string& buffer, int maxLength, int minimumWidth)
{
    auto limit = static_cast<std::uint8_t>(maxLength);  // the length is held in one byte
    std::string prompt = buffer.substr(0, limit);
    openEntryBox(host, style, "Text Entry:", buffer, prompt, minimumWidth);
    buffer = readAnswer(host, limit - 1);
    return buffer;
}

// Returns what was typed before Enter, without the Enter. The left arrow deletes like backspace,
// and key codes from 128 up are ignored, as are characters beyond the maximum. A maximum of 0 or
// less accepts none but still waits for Enter.
std::string readAnswer(Host& host, int maxCharacters)
{
    std::string answer;
    for (;;) {
        int key = readKey(host);
        if (key == platform::key::kEnter) break;
        if (key == platform::key::kBackspace || key == platform::key::kLeft) {
            if (!answer.empty()) {
                answer.pop_back();
                // Steps back, blanks the character and steps back again, so the screen keeps in
                // step with the answer.
                host.screen.write("\b \b");
            }
        } else if (key < 128 && static_cast<int>(answer.size()) < maxCharacters) {
            answer.push_back(static_cast<char>(key));
            host.screen.putChar(static_cast<char>(key));
        }
    }
    return answer;
}

// The prompt's length sets the room for the answer: a prompt of 7 characters allows 6. Text that
// does not start with a number gives 0.
std::int16_t enterNumber(Host& host, const ConsoleStyle& style, std::string& buffer)
{
    textEntry(host, style, buffer, static_cast<int>(buffer.size()), 0);
    return static_cast<std::int16_t>(std::atoi(buffer.c_str()));
}

std::int32_t enterLongNumber(Host& host, const ConsoleStyle& style, std::string_view prompt)
{
    // Works on a copy, so unlike enterNumber it leaves the caller's prompt as it was.
    std::string buffer(prompt.substr(0, 79));
    textEntry(host, style, buffer, static_cast<int>(buffer.size()), 0);
    return static_cast<std::int32_t>(std::strtol(buffer.c_str(), nullptr, 10));
}

int readKey(Host& host) { return host.keyboard.readKey(); }

// Returns the key, or 0 when the time runs out. A timeout of 0 returns without looking at the
// keyboard, so a key already typed stays unread.
int waitForKey(Host& host, int timeoutMs)
{
    if (timeoutMs == 0) return 0;
    if (timeoutMs < 0) return readKey(host);  // the count is compared unsigned: no end
    // Rounded up, so a short wait does not become none: 1 gives 10, 1500 stays 1500 and 1501 gives
    // 1510.
    int rounded = (timeoutMs + 9) / 10 * 10;  // the wait goes in steps of 10 ms
    return host.keyboard.waitForKeyOrTimeout(rounded) ? readKey(host) : 0;
}

// Without unattended set, this waits for a key without limit. With it, a wait that ends without a
// key is reported and answered as Enter, so the program goes on. The seconds reported are rounded
// up: 1500 ms reads as 2.
int readBoxKey(Host& host, std::string_view text)
{
    if (!host.unattended) return readKey(host);
    int waitMs = host.unattended->keyWaitMs();
    if (host.keyboard.waitForKeyOrTimeout(waitMs)) return readKey(host);
    host.unattended->report(formatLine("a box went on by itself after %d s without a key: ", (waitMs + 999) / 1000) +
                            oneLine(text));
    return platform::key::kEnter;
}

// A run of line breaks, with the blanks before and after it, becomes one blank: "Disk full. \r\n
// Try again" gives "Disk full. Try again". Breaks at the start or the end add nothing, since the
// blank is put in only when text stands before it and more follows.
std::string oneLine(std::string_view text)
{
    std::string line;
    bool lineBreak = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            lineBreak = true;
            continue;
        }
        if (lineBreak) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            // lineBreak stays set here, so the whole indent of the next line is skipped, not just
            // its first blank.
            if (c == ' ') continue;
            if (!line.empty()) line.push_back(' ');
            lineBreak = false;
        }
        line.push_back(c);
    }
    return line;
}

// The pause is made even when sound is muted, so timing is the same either way.
void beep(Host& host, const ConsoleStyle& style)
{
    speakerOn(host, style, 800);
    host.clock.sleepMs(50);
    host.speaker.toneOff();
}

// Muting is applied here, when a tone starts. The tone goes on until the caller turns it off.
void speakerOn(Host& host, const ConsoleStyle& style, int frequencyHz)
{
    if (!style.soundMuted) host.speaker.toneOn(frequencyHz);
}

void clearScreen(platform::Host& host, int backgroundColor)
{
    host.screen.setTextBackground(backgroundColor);
    host.screen.wholeScreenWindow();
    host.screen.clearWindow();
}

}  // namespace quorvel::console
