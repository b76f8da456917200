// The cell buffer shown on the real terminal through ncurses with wide
// characters: code page 437 as Unicode, 16 foreground and 8 background
// colours (bright foregrounds as bold where the terminal has only 8), blink,
// the normal and the hidden cursor. present() sends only the cells that
// changed since the last one. A terminal smaller than 80 x 25 shows a plain
// notice of its size instead until it is made large enough; the buffer is
// drawn on all the same, so the program goes on as before.
//
// While the display is open the terminal is given back in its normal state
// on every way out: close() or the destructor, the process's exit handlers
// (a fatal exit), and the signals INT, TERM, HUP, QUIT and ABRT, after which
// the signal takes its normal course.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "textmode/braille_canvas.h"
#include "textmode/screen.h"

namespace quorvel::platform {

// What a terminal of columns x rows shows in place of the console: empty
// when the 80 x 25 cells fit, else "terminal is W x H, Quorvel needs 80 x 25".
std::string sizeNotice(int columns, int rows);

class TerminalScreen : public Screen {
public:
    TerminalScreen() = default;
    ~TerminalScreen() override;

    // Takes the terminal on standard input and output. False when they are
    // not a terminal that can be driven; the screen is then the buffer alone.
    bool open();
    void close();  // gives the terminal back for good
    bool isOpen() const { return open_; }

    // While the canvas shows, at most one present every kCanvasPresentMs: a
    // picture drawn line by line looks at the keyboard after every pair.
    static constexpr int kCanvasPresentMs = 50;
    void present() override;
    bool presentPending() const { return canvasPending_; }  // a present() was put off: call it again soon
    void bell() override;
    void releaseDisplay() override;  // the terminal in its normal mode, for a child

    // Shows the canvas in place of the cells until it is taken away (null);
    // the cells are then all sent again. The canvas must outlive its showing.
    void showCanvas(const BrailleCanvas* canvas);
    // The terminal's size in cells; 0 x 0 when the display is not open.
    void terminalSize(int& columns, int& rows) const;
    void reclaimDisplay() override;  // program mode again, every cell repainted

private:
    void takeNewSize();
    void showSizeNotice();
    bool drawChangedCells();  // true when any cell was sent
    void drawCell(int column, int row, Cell cell);
    bool drawChangedCanvasCells();  // true when any cell was sent
    void drawGlyph(int column, int row, char32_t glyph, std::uint8_t attr);
    short colourPair(std::uint8_t attr, unsigned& cursesAttrs);
    void placeCursor(bool cellsChanged);
    void forgetShownImage();

    bool open_ = false;
    bool released_ = false;
    void* terminal_ = nullptr;                                // the ncurses SCREEN
    std::array<Cell, kScreenColumns * kScreenRows> shown_{};  // what the terminal shows
    bool shownValid_ = false;
    const BrailleCanvas* canvas_ = nullptr;                               // shown in place of the cells
    std::int64_t canvasShownMs_ = -1;                                     // monotonic ms of the last canvas present
    bool canvasPending_ = false;                                          // the canvas may have changed since
    std::array<CanvasCell, kScreenColumns * kScreenRows> shownCanvas_{};  // what the terminal shows of it
    bool noticeShown_ = false;  // the terminal shows the size notice, not the cells
    int shownCursorColumn_ = 0, shownCursorRow_ = 0;
    int shownCursorVisible_ = -1;     // -1 not yet set
    std::array<short, 128> pairs_{};  // colour pair per (background << 4 | foreground); 0 not made yet
    short nextPair_ = 1;
    bool sixteenColours_ = false;  // else bright foregrounds are drawn bold
};

}  // namespace quorvel::platform
