// The ncurses renderer and the terminal's safe return; see terminal_screen.h.
#include "platform/terminal_screen.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>

#include "platform/host_time.h"
#include "textmode/cp437.h"

namespace quorvel::platform {

namespace {

constexpr int kInputFd = 0;
constexpr int kOutputFd = 1;

// What a signal handler needs to put the terminal back without calling into
// ncurses: the modes the shell had, and the bytes that end our display
// (attributes off, cursor back, the normal screen). Program-wide because
// signals are.
struct ShellReturn {
    volatile std::sig_atomic_t active = 0;  // the display is ours right now
    termios shellModes{};
    char leaveDisplay[256] = {};
    std::size_t leaveDisplayLength = 0;
};
ShellReturn shellReturn;
volatile std::sig_atomic_t terminalResized = 0;
TerminalScreen* openScreen = nullptr;  // for the exit handler

// Async-signal-safe: only write() and tcsetattr().
void returnTerminalToShell()
{
    if (!shellReturn.active) return;
    shellReturn.active = 0;
    ssize_t ignored = ::write(kOutputFd, shellReturn.leaveDisplay, shellReturn.leaveDisplayLength);
    (void)ignored;
    ::tcsetattr(kInputFd, TCSADRAIN, &shellReturn.shellModes);
}

extern "C" void onEndingSignal(int signalNumber)
{
    int savedErrno = errno;
    returnTerminalToShell();
    // The handler was reset to the default (SA_RESETHAND): the signal ends
    // the process as soon as this handler returns.
    ::raise(signalNumber);
    errno = savedErrno;
}

extern "C" void onResize(int) { terminalResized = 1; }

extern "C" void closeAtExit()
{
    if (openScreen) openScreen->close();
}

void installSignalHandlers()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
        struct sigaction previous {};
        ::sigaction(signalNumber, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;  // e.g. HUP under nohup stays ignored
        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        action.sa_flags = static_cast<int>(SA_RESETHAND);  // the flag is the sign bit
        sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
    // Over a file-size limit (ulimit -f) a write fails with EFBIG and goes
    // through the file's own error path instead of ending Quorvel with the
    // screen raw and the last pass's track.bat left behind.
    ::signal(SIGXFSZ, SIG_IGN);
    struct sigaction resize {};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    ::sigaction(SIGWINCH, &resize, nullptr);
    std::atexit(closeAtExit);
}

// ncurses writes UTF-8 only under a UTF-8 character type; the operator's
// locale is used when it is one.
void useUtf8Characters()
{
    if (std::setlocale(LC_CTYPE, "") && std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0) return;
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A terminfo string without its padding marks ("$<5>").
void appendCapability(std::string& out, const char* name)
{
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
}

void prepareShellReturn()
{
    std::string bytes;
    appendCapability(bytes, "sgr0");
    appendCapability(bytes, "cnorm");
    std::size_t before = bytes.size();
    appendCapability(bytes, "rmcup");
    if (bytes.size() == before) bytes += "\r\n";  // no separate screen: at least a fresh line
    std::size_t length = std::min(bytes.size(), sizeof shellReturn.leaveDisplay);
    std::memcpy(shellReturn.leaveDisplay, bytes.data(), length);
    shellReturn.leaveDisplayLength = length;
}

// Keys are read as raw bytes (terminal_keyboard.h): no echo, no line editing,
// no CR to LF, no XON/XOFF flow control and no literal-next; Ctrl-Z and
// Ctrl-\ are the keys 26 and 28 as on the PC. Ctrl-C still interrupts, as
// Ctrl-Break did.
void setProgramModes()
{
    cbreak();
    noecho();
    nonl();
    typeahead(-1);  // we read the input ourselves; never cut an update short for it
    termios modes{};
    if (::tcgetattr(kInputFd, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
        modes.c_cc[VSUSP] = _POSIX_VDISABLE;
        modes.c_cc[VQUIT] = _POSIX_VDISABLE;
        ::tcsetattr(kInputFd, TCSADRAIN, &modes);
    }
    def_prog_mode();
}

// PC colour numbers (blue first) to curses ones (red first).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool cellsFit(int columns, int rows) { return columns >= kScreenColumns && rows >= kScreenRows; }

}  // namespace

std::string sizeNotice(int columns, int rows)
{
    if (cellsFit(columns, rows)) return {};
    return "terminal is " + std::to_string(columns) + " x " + std::to_string(rows) + ", Quorvel needs " +
           std::to_string(kScreenColumns) + " x " + std::to_string(kScreenRows);
}

TerminalScreen::~TerminalScreen() { close(); }

bool TerminalScreen::open()
{
    if (open_) return true;
    if (!::isatty(kInputFd) || !::isatty(kOutputFd)) return false;
    if (::tcgetattr(kInputFd, &shellReturn.shellModes) != 0) return false;
    useUtf8Characters();
    installSignalHandlers();
    SCREEN* terminal = newterm(nullptr, stdout, stdin);
    if (!terminal) return false;
    set_term(terminal);
    terminal_ = terminal;
    setProgramModes();
    if (has_colors()) {
        start_color();
        sixteenColours_ = COLORS >= 16;
    }
    prepareShellReturn();
    open_ = true;
    released_ = false;
    openScreen = this;
    shellReturn.active = 1;
    wclear(stdscr);  // the part of a larger terminal outside the 80 x 25 too
    forgetShownImage();
    present();
    return true;
}

void TerminalScreen::close()
{
    if (!open_) return;
    shellReturn.active = 0;
    if (!released_) endwin();
    delscreen(static_cast<SCREEN*>(terminal_));
    terminal_ = nullptr;
    open_ = false;
    if (openScreen == this) openScreen = nullptr;
}

void TerminalScreen::forgetShownImage()
{
    shownValid_ = false;
    noticeShown_ = false;
    shownCursorVisible_ = -1;
    clearok(curscr, TRUE);
}

void TerminalScreen::present()
{
    if (!open_ || released_) return;
    if (terminalResized) takeNewSize();
    if (!cellsFit(COLS, LINES)) {
        showSizeNotice();
        return;
    }
    if (canvas_) {
        std::int64_t now = monotonicMilliseconds();
        canvasPending_ = canvasShownMs_ >= 0 && now - canvasShownMs_ < kCanvasPresentMs;
        if (canvasPending_) return;
        canvasShownMs_ = now;
        if (drawChangedCanvasCells()) wrefresh(stdscr);
        return;
    }
    placeCursor(drawChangedCells());
}

void TerminalScreen::showCanvas(const BrailleCanvas* canvas)
{
    canvas_ = canvas;
    canvasShownMs_ = -1;
    canvasPending_ = false;
    if (!open_) return;
    forgetShownImage();
    if (canvas_) curs_set(0);
    present();
}

void TerminalScreen::terminalSize(int& columns, int& rows) const
{
    columns = open_ ? COLS : 0;
    rows = open_ ? LINES : 0;
}

bool TerminalScreen::drawChangedCanvasCells()
{
    bool sent = false;
    for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            CanvasCell cell = canvas_->cellAt(column, row);
            CanvasCell& shown = shownCanvas_[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
            if (shownValid_ && shown == cell) continue;
            drawGlyph(column, row, cell.glyph, cell.attr);
            shown = cell;
            sent = true;
        }
    shownValid_ = true;
    return sent;
}

void TerminalScreen::takeNewSize()
{
    terminalResized = 0;
    winsize size{};
    if (::ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    wclear(stdscr);
    forgetShownImage();
}

// Drawn once per size; the cells are all sent again when the size allows them.
void TerminalScreen::showSizeNotice()
{
    if (noticeShown_) return;
    forgetShownImage();
    wattrset(stdscr, A_NORMAL);
    wclear(stdscr);
    mvwaddstr(stdscr, 0, 0, sizeNotice(COLS, LINES).c_str());
    wrefresh(stdscr);
    noticeShown_ = true;
}

// Every look at the keyboard presents (the pass search looks after each
// step), so an unchanged buffer must cost no more than one comparison.
bool TerminalScreen::drawChangedCells()
{
    static_assert(std::has_unique_object_representations_v<Cell>, "cells compare as bytes");
    const auto& cells = image().cells;
    if (shownValid_ && std::memcmp(shown_.data(), cells.data(), sizeof shown_) == 0) return false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (shownValid_ && shown_[i] == cells[i]) continue;
        drawCell(static_cast<int>(i) % kScreenColumns + 1, static_cast<int>(i) / kScreenColumns + 1, cells[i]);
        shown_[i] = cells[i];
    }
    shownValid_ = true;
    return true;
}

void TerminalScreen::placeCursor(bool cellsChanged)
{
    int visible = cursorVisible() ? 1 : 0;
    int column = std::min(window().left + whereX() - 1, kScreenColumns);
    int row = std::min(window().top + whereY() - 1, kScreenRows);
    if (!cellsChanged && visible == shownCursorVisible_ && column == shownCursorColumn_ && row == shownCursorRow_)
        return;
    if (visible != shownCursorVisible_) curs_set(visible);
    shownCursorVisible_ = visible;
    shownCursorColumn_ = column;
    shownCursorRow_ = row;
    wmove(stdscr, std::min(row, LINES) - 1, std::min(column, COLS) - 1);
    wrefresh(stdscr);
}

void TerminalScreen::drawCell(int column, int row, Cell cell)
{
    drawGlyph(column, row, cp437ToUnicode(cell.ch), cell.attr);
}

void TerminalScreen::drawGlyph(int column, int row, char32_t glyph, std::uint8_t attr)
{
    if (row > LINES || column > COLS) return;
    wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
    unsigned attrs = A_NORMAL;
    short pair = colourPair(attr, attrs);
    if (attr & 0x80) attrs |= A_BLINK;
    cchar_t shape{};
    setcchar(&shape, text, attrs, pair, nullptr);
    // The bottom-right cell of the terminal reports an error (the cursor
    // cannot move on) but is drawn all the same.
    mvwadd_wch(stdscr, row - 1, column - 1, &shape);
}

short TerminalScreen::colourPair(std::uint8_t attr, unsigned& cursesAttrs)
{
    int foreground = attr & 0x0F;
    int background = (attr >> 4) & 0x07;
    if (!has_colors()) {
        if (background != 0) cursesAttrs |= A_REVERSE;
        if (foreground & 8) cursesAttrs |= A_BOLD;
        return 0;
    }
    short cursesForeground = kCursesColour[foreground & 7];
    if (foreground & 8) {
        if (sixteenColours_)
            cursesForeground = static_cast<short>(cursesForeground + 8);
        else
            cursesAttrs |= A_BOLD;
    }
    auto key = static_cast<std::size_t>((background << 4) | (sixteenColours_ ? foreground : foreground & 7));
    if (pairs_[key] == 0) {
        if (nextPair_ >= COLOR_PAIRS) return 0;  // the terminal has no more pairs
        init_pair(nextPair_, cursesForeground, kCursesColour[background]);
        pairs_[key] = nextPair_++;
    }
    return pairs_[key];
}

void TerminalScreen::bell()
{
    if (open_ && !released_) beep();
}

void TerminalScreen::releaseDisplay()
{
    if (!open_ || released_) return;
    shellReturn.active = 0;
    endwin();
    released_ = true;
}

void TerminalScreen::reclaimDisplay()
{
    if (!open_ || !released_) return;
    released_ = false;
    shellReturn.active = 1;
    terminalResized = 1;  // the child may have changed the size
    present();
}

}  // namespace quorvel::platform
