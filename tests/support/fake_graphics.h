// The graphics canvas for tests: the braille canvas itself (a plain bitmap
// of dots to look at), with its opening refused on demand and every line
// recorded with its colour.
#pragma once

#include <string>
#include <vector>

#include "textmode/braille_canvas.h"

namespace quorvel::testing {

class FakeGraphics : public platform::BrailleCanvas {
public:
    struct Line {
        int x1, y1, x2, y2, color;
    };

    int open() override
    {
        ++opens;
        if (refuse != kOk) return refuse;
        isOpen = true;
        lines.clear();
        return BrailleCanvas::open();
    }
    void close() override
    {
        ++closes;
        isOpen = false;
    }
    std::string errorText(int) override { return refusal; }
    void setColor(int color) override
    {
        color_ = color;
        BrailleCanvas::setColor(color);
    }
    void line(int x1, int y1, int x2, int y2) override
    {
        lines.push_back({x1, y1, x2, y2, color_});
        BrailleCanvas::line(x1, y1, x2, y2);
    }
    // Set dots of the whole canvas.
    int dotCount() const
    {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) count += dot(x, y) ? 1 : 0;
        return count;
    }

    int refuse = kOk;  // what open() answers; kOk opens
    std::string refusal = "no braille here";
    int opens = 0, closes = 0;
    bool isOpen = false;
    std::vector<Line> lines;  // since the last open

private:
    int color_ = 1;
};

}  // namespace quorvel::testing
