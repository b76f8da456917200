// The moving line patterns of the saver's graphics picture: eight pattern
// types, each drawn line by line from four parameters (two frequencies in
// radians per step of the line counter, two phases in radians), the new
// pattern drawn while the previous one is wiped out in colour 0.
#pragma once

#include <cstdint>
#include <string>

#include "host/graphics.h"
#include "host/keyboard.h"

namespace quorvel::saver {

// The random numbers of the patterns: 0 to 32767, seeded with a calendar second.
class SaverRandom {
public:
    void seed(std::uint32_t value) { state_ = value; }
    int next();

private:
    std::uint32_t state_ = 1;
};

// lo to hi in magnitude, negative a little less than half the time.
double randomBetween(SaverRandom& random, double lo, double hi);

struct PatternParameters {
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;  // A, C frequencies; B, D phases
};

struct LineEnds {
    int x1, y1, x2, y2;
    bool operator==(const LineEnds&) const = default;
};

// Line k of pattern type 0-7 in a pattern area width x height (pixels from
// 0 to each), its coordinates truncated toward zero; clamped where the type
// keeps inside the area.
LineEnds patternLine(int type, const PatternParameters& p, int k, int width, int height);

// The frame settings: all four at least 1 where they divide or step.
struct FrameSettings {
    int freqCycles = 2, colorCycles = 1, patternCycles = 1, lineRate = 500, lineStep = 1;
};

// The two texts of the picture and their colours.
struct FrameTexts {
    std::string first, second;
    int firstColor = 0, secondColor = 0;
};

// The pattern state of the picture. Position, direction and colour live
// for the whole run; the pattern itself starts afresh with every showing.
class PatternFrames {
public:
    // One frame; now seeds the colours. A key waiting ends the lines early.
    void draw(platform::Graphics& graphics, platform::Keyboard& keyboard, const FrameSettings& settings,
              const FrameTexts& texts, bool firstFrame, std::int32_t now);

    int lineColor() const { return lineColor_; }
    int textX() const { return x_; }
    int typeIndex() const { return type_; }

private:
    void chooseColor(platform::Graphics& graphics, std::int32_t now);
    void chooseParameters();
    void drawLines(platform::Graphics& graphics, platform::Keyboard& keyboard, const FrameSettings& settings,
                   int height);
    void moveTexts(int freeWidth);
    void eraseTexts(platform::Graphics& graphics, int lineHeight);

    int x_ = 0, direction_ = 1, shownX_ = 0;
    FrameTexts shownTexts_;  // as drawn by the last frame, at shownX_
    int lineColor_ = 1;
    int frame_ = 0, type_ = 0;
    PatternParameters now_, previous_;
    SaverRandom random_;
};

}  // namespace quorvel::saver
