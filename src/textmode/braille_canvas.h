// A graphics canvas on the text screen's 80 x 25 cells: each cell is a
// Unicode braille character of 2 x 4 dots, so 160 x 100 dots in all, and
// has one colour, that of the last line drawn through it. Texts take whole
// cells, one character a cell. Drawing in colour 0 takes away the dots
// (or the text) it passes over and nothing else, so a line erased this way
// leaves the lines that cross it standing.
//
// Colours are those of a four-colour adapter: 0 the background, 1 to 3 the
// line colours (green, red, yellow); a larger value is taken as a text-mode
// colour (its low four bits).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/graphics.h"
#include "textmode/screen.h"

namespace quorvel::platform {

// What one cell shows: a character and its text-mode attribute.
struct CanvasCell {
    char32_t glyph = U' ';
    std::uint8_t attr = 0;
    bool operator==(const CanvasCell&) const = default;
};

class BrailleCanvas : public Graphics {
public:
    static constexpr int kDotsAcross = 2, kDotsDown = 4;
    static constexpr int kWidth = kScreenColumns * kDotsAcross;  // 160
    static constexpr int kHeight = kScreenRows * kDotsDown;      // 100

    int open() override;  // an empty canvas, whole-canvas viewport, colour 1, texts left and top
    void close() override {}
    std::string errorText(int code) override;

    int maxX() override { return kWidth - 1; }
    int maxY() override { return kHeight - 1; }
    int maxColor() override { return 3; }

    void setColor(int color) override { color_ = color; }
    void setViewport(int left, int top, int right, int bottom, bool clip) override;
    void line(int x1, int y1, int x2, int y2) override;
    void setTextJustify(Across across, Down down) override;
    void text(int x, int y, std::string_view words) override;
    int textHeight(std::string_view) override { return kDotsDown; }
    int textWidth(std::string_view words) override { return static_cast<int>(words.size()) * kDotsAcross; }

    // What the terminal shows at column, row (1-based, as on the text screen).
    CanvasCell cellAt(int column, int row) const;
    // Whether the dot at x, y (whole-canvas coordinates) is set, and its cell's colour value.
    bool dot(int x, int y) const;
    int dotColor(int x, int y) const;

    // The text-mode attribute (on black) a colour value is shown in.
    static std::uint8_t colourAttr(int color);

private:
    struct Cell {
        std::uint8_t dots = 0;  // braille dot bits
        int dotColor = 0;       // of the last line through the cell
        char text = 0;          // 0: no text
        int textColor = 0;
    };
    struct Rect {
        int left, top, right, bottom;
    };

    void plot(int x, int y);  // viewport coordinates
    void clippedLine(double x1, double y1, double x2, double y2);
    Cell* cellOfDot(int x, int y);
    Rect clipRect() const;

    std::array<Cell, kScreenColumns * kScreenRows> cells_{};
    int color_ = 1;
    Rect viewport_{0, 0, kWidth - 1, kHeight - 1};
    bool clip_ = true;
    Across across_ = Across::left;
    Down down_ = Down::top;
};

}  // namespace quorvel::platform
