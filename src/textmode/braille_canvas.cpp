// The braille canvas; see braille_canvas.h.
#include "textmode/braille_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "textmode/cp437.h"

namespace quorvel::platform {

namespace {

constexpr char32_t kBrailleBlank = 0x2800;

// The braille bit of the dot at (dx, dy) in its cell: dots 1-3 and 7 down
// the left column, 4-6 and 8 down the right.
constexpr std::uint8_t kDotBit[BrailleCanvas::kDotsDown][BrailleCanvas::kDotsAcross] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// Beyond this many dots from the canvas a line is clipped before it is walked.
constexpr int kWalkLimit = 1024;

bool walkable(int v) { return v > -kWalkLimit && v < kWalkLimit; }

// The cell that holds the dot at (x, y), a dot on the canvas.
std::size_t cellIndex(int x, int y)
{
    return static_cast<std::size_t>(y / BrailleCanvas::kDotsDown) * static_cast<std::size_t>(kScreenColumns) +
           static_cast<std::size_t>(x / BrailleCanvas::kDotsAcross);
}

}  // namespace

int BrailleCanvas::open()
{
    cells_.fill(Cell{});
    color_ = 1;
    viewport_ = Rect{0, 0, kWidth - 1, kHeight - 1};
    clip_ = true;
    across_ = Across::left;
    down_ = Down::top;
    return kOk;
}

std::string BrailleCanvas::errorText(int code) { return code == kOk ? "No error" : "Graphics unavailable"; }

void BrailleCanvas::setViewport(int left, int top, int right, int bottom, bool clip)
{
    viewport_ = Rect{std::clamp(left, 0, kWidth - 1), std::clamp(top, 0, kHeight - 1), std::clamp(right, 0, kWidth - 1),
                     std::clamp(bottom, 0, kHeight - 1)};
    clip_ = clip;
}

void BrailleCanvas::setTextJustify(Across across, Down down)
{
    across_ = across;
    down_ = down;
}

BrailleCanvas::Rect BrailleCanvas::clipRect() const
{
    if (clip_) return viewport_;
    return Rect{0, 0, kWidth - 1, kHeight - 1};
}

BrailleCanvas::Cell* BrailleCanvas::cellOfDot(int x, int y)
{
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return nullptr;
    return &cells_[cellIndex(x, y)];
}

void BrailleCanvas::plot(int x, int y)
{
    x += viewport_.left;
    y += viewport_.top;
    Rect r = clipRect();
    if (x < r.left || x > r.right || y < r.top || y > r.bottom) return;
    Cell* cell = cellOfDot(x, y);
    if (!cell) return;
    std::uint8_t bit = kDotBit[y % kDotsDown][x % kDotsAcross];
    if (color_ == 0) {
        cell->dots = static_cast<std::uint8_t>(cell->dots & ~bit);
        return;
    }
    cell->dots = static_cast<std::uint8_t>(cell->dots | bit);
    cell->dotColor = color_;
}

void BrailleCanvas::line(int x1, int y1, int x2, int y2)
{
    if (!(walkable(x1) && walkable(y1) && walkable(x2) && walkable(y2))) {
        clippedLine(x1, y1, x2, y2);
        return;
    }
    // Bresenham's walk, every dot of the line from the first end to the second.
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x1, y1);
        if (x1 == x2 && y1 == y2) return;
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

// A line far outside the canvas: cut to the canvas (Liang and Barsky's
// parameter walk) and walked from there; nothing is drawn when it misses.
void BrailleCanvas::clippedLine(double x1, double y1, double x2, double y2)
{
    const double low[2] = {-1.0 - viewport_.left, -1.0 - viewport_.top};
    const double high[2] = {static_cast<double>(kWidth - viewport_.left), static_cast<double>(kHeight - viewport_.top)};
    const double start[2] = {x1, y1}, delta[2] = {x2 - x1, y2 - y1};
    double t0 = 0.0, t1 = 1.0;
    for (int axis = 0; axis < 2; ++axis) {
        if (delta[axis] == 0.0) {
            if (start[axis] < low[axis] || start[axis] > high[axis]) return;
            continue;
        }
        double ta = (low[axis] - start[axis]) / delta[axis], tb = (high[axis] - start[axis]) / delta[axis];
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
        if (t0 > t1) return;
    }
    line(static_cast<int>(std::lround(x1 + t0 * delta[0])), static_cast<int>(std::lround(y1 + t0 * delta[1])),
         static_cast<int>(std::lround(x1 + t1 * delta[0])), static_cast<int>(std::lround(y1 + t1 * delta[1])));
}

void BrailleCanvas::text(int x, int y, std::string_view words)
{
    int width = textWidth(words), height = textHeight(words);
    if (across_ == Across::centre) x -= width / 2;
    if (across_ == Across::right) x -= width;
    if (down_ == Down::centre) y -= height / 2;
    if (down_ == Down::bottom) y -= height;
    x += viewport_.left;
    y += viewport_.top;
    Rect r = clipRect();
    // A character stands in the cell its top left dot falls in, when that dot is inside.
    for (std::size_t i = 0; i < words.size(); ++i) {
        int dotX = x + static_cast<int>(i) * kDotsAcross;
        if (dotX < r.left || dotX > r.right || y < r.top || y > r.bottom) continue;
        Cell* cell = cellOfDot(dotX, y);
        if (!cell) continue;
        if (color_ == 0) {
            cell->text = 0;
            continue;
        }
        cell->text = words[i] == 0 ? ' ' : words[i];
        cell->textColor = color_;
    }
}

bool BrailleCanvas::dot(int x, int y) const
{
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return false;
    const Cell& cell = cells_[cellIndex(x, y)];
    return (cell.dots & kDotBit[y % kDotsDown][x % kDotsAcross]) != 0;
}

int BrailleCanvas::dotColor(int x, int y) const
{
    if (!dot(x, y)) return 0;
    return cells_[cellIndex(x, y)].dotColor;
}

CanvasCell BrailleCanvas::cellAt(int column, int row) const
{
    if (column < 1 || row < 1 || column > kScreenColumns || row > kScreenRows) return {};
    const Cell& cell = cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
    if (cell.text != 0)
        return CanvasCell{cp437ToUnicode(static_cast<std::uint8_t>(cell.text)), colourAttr(cell.textColor)};
    if (cell.dots == 0) return CanvasCell{};
    return CanvasCell{kBrailleBlank + cell.dots, colourAttr(cell.dotColor)};
}

std::uint8_t BrailleCanvas::colourAttr(int color)
{
    // Palette 0 of the four-colour adapter, in its bright form.
    constexpr std::uint8_t kLineColours[4] = {0, 10, 12, 14};
    if (color >= 0 && color <= 3) return kLineColours[color];
    return static_cast<std::uint8_t>(color & 0x0F);
}

}  // namespace quorvel::platform
