// The cell buffer and its console model; see screen.h.
#include "textmode/screen.h"

#include <algorithm>

namespace quorvel::platform {

namespace {

// Models a text console in memory, with cells, window, cursor and attribute all held in image_.
// The cursor is relative to the window, and drawing adds the window's corner to find the cell;
// cellAt and putCellAt take screen coordinates instead. Window and cursor are checked or clamped
// when they are set, which is what lets at() index the cells unchecked.
bool fitsOnScreen(const TextWindow& w)
{
    return w.left >= 1 && w.top >= 1 && w.right <= kScreenColumns && w.bottom <= kScreenRows && w.left <= w.right &&
           w.top <= w.bottom;
}

bool onScreen(int column, int row) { return column >= 1 && row >= 1 && column <= kScreenColumns && row <= kScreenRows; }

}  // namespace

Screen::Screen() { textMode(); }

void Screen::textMode()
{
    image_.window = TextWindow{};
    image_.attr = 0x07;
    image_.lineWrap = true;
    image_.cursorVisible = true;
    // Comes last because it fills the window just set, in the attribute just set.
    clearWindow();
}

void Screen::setWindow(int left, int top, int right, int bottom)
{
    TextWindow window{left, top, right, bottom};
    if (!fitsOnScreen(window)) return;
    image_.window = window;
    // The old position might lie outside a smaller window.
    image_.cursorX = 1;
    image_.cursorY = 1;
}

void Screen::gotoXY(int x, int y)
{
    if (x < 1 || y < 1 || x > windowWidth() || y > windowHeight()) return;
    image_.cursorX = x;
    image_.cursorY = y;
}

// The mask 0x8F keeps the foreground and blink bits: colour 132 on background 1 gives 0x94.
void Screen::setTextColor(int color) { image_.attr = static_cast<std::uint8_t>((image_.attr & 0x70) | (color & 0x8F)); }

void Screen::setTextBackground(int color)
{
    image_.attr = static_cast<std::uint8_t>((image_.attr & 0x8F) | ((color & 0x07) << 4));
}

void Screen::clearWindow()
{
    const TextWindow& w = image_.window;
    for (int row = w.top; row <= w.bottom; ++row)
        for (int column = w.left; column <= w.right; ++column) at(column, row) = Cell{' ', image_.attr};
    image_.cursorX = 1;
    image_.cursorY = 1;
}

void Screen::clearToEndOfLine()
{
    const TextWindow& w = image_.window;
    int row = w.top + image_.cursorY - 1;
    for (int column = w.left + image_.cursorX - 1; column <= w.right; ++column)
        at(column, row) = Cell{' ', image_.attr};
}

void Screen::scrollWindowUp()
{
    const TextWindow& w = image_.window;
    // Going from the top down, each row is read before it is overwritten. In a window of one row
    // nothing is copied and the row is only blanked.
    for (int row = w.top; row < w.bottom; ++row)
        for (int column = w.left; column <= w.right; ++column) at(column, row) = at(column, row + 1);
    for (int column = w.left; column <= w.right; ++column) at(column, w.bottom) = Cell{' ', image_.attr};
}

void Screen::lineFeed()
{
    if (image_.cursorY < windowHeight())
        ++image_.cursorY;
    else
        scrollWindowUp();
}

void Screen::putChar(char c)
{
    switch (c) {
    case '\r': image_.cursorX = 1; return;
    case '\n': lineFeed(); return;
    case '\a': bell(); return;
    case '\b':
        if (image_.cursorX > 1) --image_.cursorX;
        return;
    default: break;
    }
    const TextWindow& w = image_.window;
    at(w.left + image_.cursorX - 1, w.top + image_.cursorY - 1) = Cell{static_cast<std::uint8_t>(c), image_.attr};
    // With wrapping on, a character in the window's bottom right cell scrolls at once. With it off
    // the cursor stays in the last column, and the next character overwrites this one.
    if (image_.cursorX < windowWidth()) {
        ++image_.cursorX;
    } else if (image_.lineWrap) {
        image_.cursorX = 1;
        lineFeed();
    }
}

void Screen::write(std::string_view text)
{
    for (char c : text) putChar(c);
}

void Screen::restoreImage(const ScreenImage& image)
{
    image_ = image;
    // The window is put right before the cursor, since the clamps below use its width and height.
    if (!fitsOnScreen(image.window)) image_.window = TextWindow{};
    image_.cursorX = std::clamp(image.cursorX, 1, windowWidth());
    image_.cursorY = std::clamp(image.cursorY, 1, windowHeight());
}

Cell Screen::cellAt(int column, int row) const
{
    if (!onScreen(column, row)) return Cell{};
    return image_.cells[cellIndex(column, row)];
}

void Screen::putCellAt(int column, int row, Cell cell)
{
    if (!onScreen(column, row)) return;
    at(column, row) = cell;
}

std::string Screen::rowText(int row) const { return rowText(row, 1, kScreenColumns); }

std::string Screen::rowText(int row, int fromColumn, int toColumn) const
{
    std::string text;
    // Columns or rows off the screen read as blanks through cellAt, and a range that ends before
    // it starts gives an empty string.
    for (int column = fromColumn; column <= toColumn; ++column)
        text.push_back(static_cast<char>(cellAt(column, row).ch));
    return text;
}

}  // namespace quorvel::platform
