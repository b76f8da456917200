// The text console the program draws on: an 80 x 25 grid of cells, each a
// code page 437 character and an attribute byte (bits 0-3 foreground, 4-6
// background, 7 blink), with the output-window model of a PC text console.
// All drawing lands in this buffer; a renderer (platform/terminal_screen.h) or a test
// reads it back. Coordinates are 1-based, column first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

struct TextWindow {
    int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;  // screen coordinates
    bool operator==(const TextWindow&) const = default;
};

// Everything needed to put the console back as it was (the swap file holds it).
struct ScreenImage {
    std::array<Cell, kScreenColumns * kScreenRows> cells{};
    TextWindow window;
    int cursorX = 1, cursorY = 1;  // window-relative
    std::uint8_t attr = 0x07;
    bool lineWrap = true;
    bool cursorVisible = true;
};

class Screen {
public:
    Screen();
    virtual ~Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // 80 x 25 colour text mode: whole-screen window, colour 7 on 0, cleared, normal cursor.
    void textMode();

    void setWindow(int left, int top, int right, int bottom);  // ignored when out of range
    void wholeScreenWindow() { setWindow(1, 1, kScreenColumns, kScreenRows); }
    TextWindow window() const { return image_.window; }
    int windowWidth() const { return image_.window.right - image_.window.left + 1; }
    int windowHeight() const { return image_.window.bottom - image_.window.top + 1; }

    void gotoXY(int x, int y);  // window-relative; ignored when outside the window
    int whereX() const { return image_.cursorX; }
    int whereY() const { return image_.cursorY; }

    void setTextColor(int color);       // 0-15, plus 128 for blink
    void setTextBackground(int color);  // 0-7 (higher bits dropped)
    void setTextAttr(std::uint8_t attr) { image_.attr = attr; }
    std::uint8_t textAttr() const { return image_.attr; }

    void clearWindow();  // fill the window with blanks in the text attribute, cursor to 1,1
    void clearToEndOfLine();
    void putChar(char c);  // CR, LF, BEL and backspace act; others are drawn
    void write(std::string_view text);

    // Advance to the next row (and scroll) after the window's last column.
    // Frame drawing switches it off so the corner cells stay put.
    void setLineWrap(bool on) { image_.lineWrap = on; }
    bool lineWrap() const { return image_.lineWrap; }

    void setCursorVisible(bool visible) { image_.cursorVisible = visible; }
    bool cursorVisible() const { return image_.cursorVisible; }

    Cell cellAt(int column, int row) const;  // screen coordinates; blank cell when outside
    void putCellAt(int column, int row, Cell cell);
    std::string rowText(int row) const;  // the 80 characters of a row, CP437 codes as bytes
    std::string rowText(int row, int fromColumn, int toColumn) const;

    const ScreenImage& image() const { return image_; }
    // An image whose window or cursor is off the screen (a damaged swap file)
    // gets the whole screen as window and the cursor inside it.
    void restoreImage(const ScreenImage& image);

    // Hooks for a real display; the plain buffer has none.
    virtual void present() {}         // show what changed
    virtual void bell() {}            // BEL written to the console
    virtual void releaseDisplay() {}  // hand the terminal to a child program
    virtual void reclaimDisplay() {}  // take it back (and repaint everything)

private:
    // Row-major position of an on-screen cell (both counted from 1).
    static std::size_t cellIndex(int column, int row)
    {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(kScreenColumns) +
               static_cast<std::size_t>(column - 1);
    }
    Cell& at(int column, int row) { return image_.cells[cellIndex(column, row)]; }
    void lineFeed();
    void scrollWindowUp();

    ScreenImage image_;
};

}  // namespace quorvel::platform
