/*
 * Checks the text screen's cursor, wrapping, scrolling and attributes on a headless screen. Window
 * and cursor positions start at 1; cellAt and rowText count from the screen's corner, whereX and
 * whereY from the window's.
 */
#include <gtest/gtest.h>

#include "support/fakes.h"

namespace quorvel::platform {
namespace {

TEST(Screen, WritesWrapsAndScrollsInsideTheWindow)
{
    testing::HeadlessScreen screen;
    // The window is 4 x 2 cells, so "abcd" scrolls out when the third row begins, and "ij" leaves
    // the cursor at column 3 of row 2.
    screen.setWindow(3, 2, 6, 3);
    screen.write("abcdefghij");
    EXPECT_EQ(screen.rowText(2, 1, 8), "  efgh  ");
    EXPECT_EQ(screen.rowText(3, 1, 8), "  ij    ");
    EXPECT_EQ(screen.whereX(), 3);
    EXPECT_EQ(screen.whereY(), 2);
}

TEST(Screen, LineFeedKeepsTheColumnAndCarriageReturnGoesBack)
{
    testing::HeadlessScreen screen;
    screen.write("ab\ncd\r\nx\a");
    EXPECT_EQ(screen.rowText(1, 1, 4), "ab  ");
    EXPECT_EQ(screen.rowText(2, 1, 4), "  cd");
    EXPECT_EQ(screen.rowText(3, 1, 4), "x   ");
    EXPECT_EQ(screen.bells, 1);
}

TEST(Screen, WithoutLineWrapTheLastCellStaysPut)
{
    testing::HeadlessScreen screen;
    screen.setWindow(1, 24, 80, 25);
    screen.setLineWrap(false);
    screen.gotoXY(80, 2);
    // Y overwrites X in the bottom right cell; a wrap there would have scrolled the window.
    screen.write("XY");
    EXPECT_EQ(screen.cellAt(80, 25).ch, 'Y');
    EXPECT_EQ(screen.cellAt(1, 24).ch, ' ');
    EXPECT_EQ(screen.whereY(), 2);
}

TEST(Screen, AttributesCarryColourBackgroundAndBlink)
{
    testing::HeadlessScreen screen;
    screen.setTextBackground(1);
    // 128 in the colour sets the blink bit, so the attribute is 0x80 + 0x10 + 14 = 0x9E, and
    // clearing uses it as well.
    screen.setTextColor(14 + 128);
    screen.write("A");
    EXPECT_EQ(screen.cellAt(1, 1).attr, 0x80 | 0x10 | 14);
    screen.clearToEndOfLine();
    EXPECT_EQ(screen.cellAt(80, 1).attr, 0x9E);
}

}  // namespace
}  // namespace quorvel::platform

namespace quorvel::platform {
namespace {

TEST(Screen, DamagedImageIsRestoredWithWindowAndCursorOnTheScreen)
{
    testing::HeadlessScreen screen;
    ScreenImage image;
    image.cells[0] = Cell{'Q', 0x1E};
    // Right edge 90 and bottom 30 exceed 80 x 25, so the whole window is replaced by the full
    // screen. The cursor is then pulled in to column 80 of row 1.
    image.window = TextWindow{70, 20, 90, 30};
    image.cursorX = 5000;
    image.cursorY = -3;
    screen.restoreImage(image);
    EXPECT_EQ(screen.window(), TextWindow{});
    EXPECT_EQ(screen.cellAt(1, 1), (Cell{'Q', 0x1E}));
    screen.write("xy");  // lands on the screen (the cursor was put at the end of row 1)
    EXPECT_EQ(screen.cellAt(80, 1).ch, 'x');
    EXPECT_EQ(screen.cellAt(1, 2).ch, 'y');
}

}  // namespace
}  // namespace quorvel::platform
