// A graphics canvas that covers the whole screen while it is open: lines and
// texts in a few colours, drawn in pixel coordinates from (0, 0) at the top
// left to (maxX, maxY). Opened for a picture and closed again, after which
// the text screen shows as before.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

class Graphics {
public:
    enum class Across { left, centre, right };  // where x lies on a text
    enum class Down { top, centre, bottom };    // where y lies on a text
    static constexpr int kOk = 0;

    virtual ~Graphics() = default;
    // Takes the screen for graphics: kOk, or an error code for errorText.
    virtual int open() = 0;
    virtual void close() = 0;  // the text screen again
    virtual std::string errorText(int code) = 0;

    virtual int maxX() = 0;
    virtual int maxY() = 0;
    virtual int maxColor() = 0;

    virtual void setColor(int color) = 0;
    // Later coordinates are relative to (left, top); with clip nothing is drawn outside it.
    virtual void setViewport(int left, int top, int right, int bottom, bool clip) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;  // in the drawing colour
    virtual void setTextJustify(Across across, Down down) = 0;
    virtual void text(int x, int y, std::string_view words) = 0;  // in the drawing colour
    virtual int textHeight(std::string_view words) = 0;
    virtual int textWidth(std::string_view words) = 0;
};

}  // namespace quorvel::platform
