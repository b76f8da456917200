// The saver's line patterns; see pattern_frame.h.
#include "saver/pattern_frame.h"

#include <algorithm>
#include <cmath>

namespace quorvel::saver {

namespace {

// The step of types 6 and 7 along the phase: half the phase, a little more away from 0.
double phaseStep(double v) { return v > 0 ? v / 2 + 0.75 : v / 2 - 0.75; }

int truncated(double v) { return static_cast<int>(v); }

// The second end of types 0 to 3, and of 4 and 5 with their own reach.
LineEnds withSecondEnd(double x1, double y1, double x2, double y2)
{
    return LineEnds{truncated(x1), truncated(y1), truncated(x2), truncated(y2)};
}

// Both limits are inclusive. Each coordinate is clamped on its own, so a line reaching outside may
// change its slope.
LineEnds clampedTo(LineEnds e, int width, int height)
{
    e.x1 = std::clamp(e.x1, 0, width);
    e.x2 = std::clamp(e.x2, 0, width);
    e.y1 = std::clamp(e.y1, 0, height);
    e.y2 = std::clamp(e.y2, 0, height);
    return e;
}

}  // namespace

int SaverRandom::next()
{
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. Bits 16 to 30 of the
    // state are the result: a state of 1 gives 16838.
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
}

double randomBetween(SaverRandom& random, double lo, double hi)
{
    // Every call takes two numbers from the generator, the first for the magnitude and the second
    // for the sign. A first draw of 16384 between 0.008 and 0.08 gives 0.044; hi itself is not
    // reached.
    double v = lo + (hi - lo) * random.next() / 32768.0;
    if (random.next() > 16384) v = -v;
    return v;
}

LineEnds patternLine(int type, const PatternParameters& p, int k, int width, int height)
{
    const double a1 = k * p.a + p.b, a2 = k * p.c + p.b, a3 = k * p.c + p.d, a4 = k * p.a + p.d;
    const double w = width, h = height;
    const int halfW = width / 2, halfH = height / 2;
    // With a width of 639 the centre is 319, and x2 runs from -0.5 to 638.5 before truncation,
    // which makes it 0 to 638. This end needs no clamping.
    const double x2 = std::cos(a2) * w / 2 + halfW, y2 = std::sin(a3) * h / 2 + halfH;
    switch (type & 7) {
    case 2:
        return withSecondEnd(std::cos(a1) * std::sin(a2) * w / 4 + halfW, std::cos(a3) * std::sin(a4) * h / 4 + halfH,
                             x2, y2);
    case 3: return withSecondEnd(std::cos(a1) * w / 2 + halfW, std::sin(a4) * h / 2 + halfH, x2, y2);
    case 4:
        // The sum of two waves reaches two thirds of the width from the centre, and so does the
        // second end, so both can leave the area and are clamped.
        return clampedTo(
            withSecondEnd((std::cos(a1) + std::sin(a2)) * w / 3 + halfW, (std::cos(a3) + std::sin(a4)) * h / 3 + halfH,
                          std::cos(a2) * w / 1.5 + halfW, std::sin(a3) * h / 1.5 + halfH),
            width, height);
    case 5:
        return clampedTo(
            withSecondEnd(std::cos(a1) * std::sin(a2) * w / 1.5 + halfW, std::cos(a3) * std::sin(a4) * h / 1.7 + halfH,
                          std::cos(a2) * w + halfW, std::sin(a3) * h + halfH),
            width, height);
    case 6:
    case 7: {
        // The first end stays near the centre, within 0.075 of the width plus a pixel. The second
        // runs away from it in proportion to k: a phase b of 1 gives a step of 1.25, so at k = 100
        // it lies 125 pixels to the left. These ends are not clamped.
        int x1 = truncated(0.3 * w / 4 * std::sin(a2) + std::cos(a1) + halfW);
        int y1 = truncated(0.3 * h / 4 * std::sin(a4) + std::cos(a3) + halfH);
        return LineEnds{x1, y1, truncated(x1 - k * phaseStep(p.b)), truncated(y1 - k * phaseStep(p.d))};
    }
    default:  // 0 and 1
        return withSecondEnd((std::cos(a1) + std::sin(a2)) * w / 4 + halfW,
                             (std::cos(a3) + std::sin(a4)) * h / 4 + halfH, x2, y2);
    }
}

void PatternFrames::draw(platform::Graphics& graphics, platform::Keyboard& keyboard, const FrameSettings& settings,
                         const FrameTexts& texts, bool firstFrame, std::int32_t now)
{
    using platform::Graphics;
    if (firstFrame) {
        frame_ = 0;
        type_ = 0;
        now_ = previous_ = PatternParameters{};
    }
    const int lineHeight = graphics.textHeight(texts.first);
    const int textWidth = std::max(graphics.textWidth(texts.first), graphics.textWidth(texts.second));
    const int freeWidth = graphics.maxX() - textWidth;
    const int height = graphics.maxY() - 2 * lineHeight;

    graphics.setTextJustify(Graphics::Across::left, Graphics::Down::top);
    if (!firstFrame) eraseTexts(graphics, lineHeight);
    graphics.setViewport(0, 0, graphics.maxX(), 2 * lineHeight - 1, true);
    graphics.setColor(texts.firstColor);
    graphics.text(x_, 0, texts.first);
    graphics.setColor(texts.secondColor);
    graphics.text(x_, lineHeight, texts.second);
    // Position and texts are kept before moveTexts changes x_, because the next frame must erase
    // exactly what stands here, even if its own texts differ.
    shownX_ = x_;
    shownTexts_ = texts;

    graphics.setViewport(0, 2 * lineHeight, graphics.maxX(), graphics.maxY(), true);
    moveTexts(freeWidth);
    // The colour comes first because chooseColor reseeds the generator, and parameters chosen in
    // the same frame then follow from that seed. Frame 0 divides by every setting, so a first
    // frame chooses both.
    if (frame_ % settings.colorCycles == 0) chooseColor(graphics, now);
    if (frame_ % settings.freqCycles == 0) chooseParameters();
    ++frame_;
    drawLines(graphics, keyboard, settings, height);
    // The counter has already moved on, so the type changes only after the lines are drawn. With
    // patternCycles at 1, frame 0 draws type 0, and frame 1 draws type 1 while wiping type 0 with
    // the parameters saved here.
    if (frame_ % settings.patternCycles == 0) {
        type_ = (type_ + 1) & 7;
        previous_ = now_;
    }
}

// The texts of the frame before, erased where they stand just before the
// new ones are drawn, so that they are seen between the frames.
void PatternFrames::eraseTexts(platform::Graphics& graphics, int lineHeight)
{
    graphics.setViewport(0, 0, graphics.maxX(), 2 * lineHeight - 1, true);
    graphics.setColor(0);
    graphics.text(shownX_, 0, shownTexts_.first);
    graphics.text(shownX_, lineHeight, shownTexts_.second);
}

void PatternFrames::moveTexts(int freeWidth)
{
    // The texts move a tenth of the free width a frame and turn at the edges: with 400 free they
    // go from 0 in steps of 40, and the step to 440 is set back to 400 with the direction
    // reversed. Below 10 the step is 0.
    x_ += direction_ * freeWidth / 10;
    if (x_ <= freeWidth && x_ >= 0) return;
    if (direction_ == -1) {
        direction_ = 1;
        x_ = 0;
    } else {
        direction_ = -1;
        x_ = freeWidth;
    }
}

void PatternFrames::chooseColor(platform::Graphics& graphics, std::int32_t now)
{
    random_.seed(static_cast<std::uint32_t>(now));
    int maxColor = graphics.maxColor();
    if (maxColor <= 1) {
        lineColor_ = 1;
        return;
    }
    // Colour 0 is what the lines are wiped with, so it is drawn again. The result lies between 1
    // and maxColor - 1.
    do lineColor_ = random_.next() % maxColor;
    while (lineColor_ == 0);
}

void PatternFrames::chooseParameters()
{
    now_.a = randomBetween(random_, 0.008, 0.08);
    now_.b = randomBetween(random_, 0, 3.14);
    now_.d = randomBetween(random_, 0, 3.14);
    // The second frequency is the first divided by 1 to 8 and keeps its sign: 0.08 with a draw
    // whose low bits are 3 gives 0.02.
    now_.c = now_.a / ((random_.next() & 7) + 1);
}

void PatternFrames::drawLines(platform::Graphics& graphics, platform::Keyboard& keyboard, const FrameSettings& settings,
                              int height)
{
    const int width = graphics.maxX();
    // Adding 7 steps one type back round the circle of eight, so type 0 wipes type 7.
    const int previousType = (type_ + 7) & 7;
    for (int k = 0; k < settings.lineRate; k += settings.lineStep) {
        LineEnds drawn = patternLine(type_, now_, k, width, height);
        graphics.setColor(lineColor_);
        graphics.line(drawn.x1, drawn.y1, drawn.x2, drawn.y2);
        // The old line is computed again, not stored, so it matches only with the same k,
        // parameters and area size as when it was drawn.
        LineEnds erased = patternLine(previousType, previous_, k, width, height);
        graphics.setColor(0);
        graphics.line(erased.x1, erased.y1, erased.x2, erased.y2);
        // The waiting key is not read here; ScreenSaver::tick deals with it.
        if (keyboard.keyAvailable()) return;
    }
}

}  // namespace quorvel::saver
