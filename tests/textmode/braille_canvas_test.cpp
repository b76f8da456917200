// The braille canvas: dots, cells, clipping, erasing in colour 0 and texts.
#include "textmode/braille_canvas.h"

#include <gtest/gtest.h>

namespace quorvel::platform {
namespace {

class BrailleCanvasTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(canvas.open(), Graphics::kOk); }
    // Lists the columns of the dots set in row y, in rising order, so that front() and back() are
    // the ends of a line.
    std::vector<int> dotsOfRow(int y) const
    {
        std::vector<int> xs;
        for (int x = 0; x < BrailleCanvas::kWidth; ++x)
            if (canvas.dot(x, y)) xs.push_back(x);
        return xs;
    }
    BrailleCanvas canvas;
};

// A cell holds 2 x 4 dots, so 160 x 100 dots make 80 x 25 cells. A character fills one cell, hence
// height 4 and width 6 for three of them.
TEST_F(BrailleCanvasTest, CanvasFactsAreThoseOfAFourColourAdapterOnTheCells)
{
    EXPECT_EQ(canvas.maxX(), 159);
    EXPECT_EQ(canvas.maxY(), 99);
    EXPECT_EQ(canvas.maxColor(), 3);
    EXPECT_EQ(canvas.textHeight("x"), 4);
    EXPECT_EQ(canvas.textWidth("abc"), 6);
}

TEST_F(BrailleCanvasTest, DotsBecomeBrailleCellsInTheLastLinesColour)
{
    canvas.setColor(1);
    canvas.line(0, 0, 1, 3);  // down the left then the right column of cell 1,1
    canvas.setColor(2);
    // A single dot, yet it recolours the whole cell, as a cell has one attribute: dot (1, 2),
    // drawn in colour 1, reads as 2 afterwards.
    canvas.line(0, 3, 0, 3);
    CanvasCell cell = canvas.cellAt(1, 1);
    // Dots (0,0) (0,1) (1,2) (1,3) and (0,3): bits 0x01 0x02 0x20 0x80 0x40.
    EXPECT_EQ(cell.glyph, char32_t(0x2800 + 0x01 + 0x02 + 0x20 + 0x80 + 0x40));
    EXPECT_EQ(cell.attr, BrailleCanvas::colourAttr(2));
    EXPECT_EQ(canvas.cellAt(2, 1), CanvasCell{});  // untouched cells are blanks
    EXPECT_EQ(canvas.dotColor(1, 2), 2);
}

TEST_F(BrailleCanvasTest, ColourZeroTakesAwayTheLinesDotsAndLeavesItsNeighbour)
{
    canvas.setColor(1);
    canvas.line(0, 40, 159, 40);
    canvas.setColor(2);
    canvas.line(0, 41, 159, 41);  // same cells, the next dot row
    // This line shares dot (80, 40) with the first one. Erasing row 40 takes that dot too, while
    // its dots at rows 39 and 42 stay.
    canvas.line(80, 0, 80, 99);   // crossing both
    canvas.setColor(0);
    canvas.line(0, 40, 159, 40);
    EXPECT_TRUE(dotsOfRow(40).empty());
    EXPECT_EQ(dotsOfRow(41).size(), 160u);
    EXPECT_TRUE(canvas.dot(80, 39));
    EXPECT_TRUE(canvas.dot(80, 42));
    EXPECT_EQ(canvas.dotColor(10, 41), 2);
}

TEST_F(BrailleCanvasTest, ViewportMovesTheOriginAndClipsWhenAsked)
{
    canvas.setViewport(10, 8, 19, 15, true);
    // Coordinates count from the viewport's corner: y 2 becomes row 10 and x -5 to 30 becomes 5 to
    // 40. Clipping leaves columns 10 to 19; without it the full 5 to 40 is drawn.
    canvas.line(-5, 2, 30, 2);
    EXPECT_EQ(dotsOfRow(10), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    canvas.setViewport(10, 8, 19, 15, false);
    canvas.line(-5, 3, 30, 3);
    EXPECT_EQ(dotsOfRow(11).front(), 5);
    EXPECT_EQ(dotsOfRow(11).back(), 40);
}

TEST_F(BrailleCanvasTest, LinesFarOutsideAreCutToTheCanvas)
{
    // No colour is set first, so open() must leave a drawing colour other than 0 for these lines
    // to show.
    canvas.line(-100000, 50, 100000, 50);
    EXPECT_EQ(dotsOfRow(50).size(), 160u);
    canvas.line(-100000, -5, -90000, -9);  // misses: nothing, and no long walk
    EXPECT_EQ(dotsOfRow(0).size(), 0u);
    canvas.line(40, -70000, 40, 70000);
    EXPECT_TRUE(canvas.dot(40, 0) && canvas.dot(40, 99));
}

struct JustifyCase {
    Graphics::Across across;
    Graphics::Down down;
    int column, row;  // of the first character, for "AB" at (20, 8)
};

TEST_F(BrailleCanvasTest, TextsStandInCellsAsJustified)
{
    // Dot (20, 8) lies in column 20 / 2 + 1 = 11 and row 8 / 4 + 1 = 3. "AB" is 4 dots wide and 4
    // high, so centring moves the start to (18, 6), cell 10, 2, and right with bottom to (16, 4),
    // cell 9, 2.
    const JustifyCase cases[] = {
        {Graphics::Across::left, Graphics::Down::top, 11, 3},
        {Graphics::Across::centre, Graphics::Down::centre, 10, 2},
        {Graphics::Across::right, Graphics::Down::bottom, 9, 2},
    };
    for (const JustifyCase& c : cases) {
        canvas.open();
        // Colour 14 lies above maxColor() but must reach the cell's attribute unchanged.
        canvas.setColor(14);
        canvas.setTextJustify(c.across, c.down);
        canvas.text(20, 8, "AB");
        EXPECT_EQ(canvas.cellAt(c.column, c.row), (CanvasCell{U'A', 14})) << c.column;
        EXPECT_EQ(canvas.cellAt(c.column + 1, c.row), (CanvasCell{U'B', 14})) << c.column;
    }
}

TEST_F(BrailleCanvasTest, TextInColourZeroErasesTheTextAndKeepsTheDots)
{
    canvas.setColor(1);
    canvas.line(0, 1, 20, 1);
    canvas.setColor(3);
    canvas.text(0, 0, "Hi");
    EXPECT_EQ(canvas.cellAt(1, 1).glyph, U'H');
    canvas.setColor(0);
    canvas.text(0, 0, "Hi");
    // The dots under a text are kept, not replaced: row 1 of the cell has its left dot as 0x02 and
    // its right dot as 0x10, and both show again once the text is erased.
    EXPECT_EQ(canvas.cellAt(1, 1).glyph, char32_t(0x2800 + 0x02 + 0x10));
    // Clipped to a band: a text below it is not drawn.
    canvas.setViewport(0, 0, 159, 7, true);
    canvas.setColor(2);
    canvas.text(0, 8, "X");
    EXPECT_EQ(canvas.cellAt(1, 3), CanvasCell{});
}

}  // namespace
}  // namespace quorvel::platform
