// The screen saver: after so many key-free seconds the main screen gives way
// to a blank screen, a logo box that wanders over the text screen, or moving
// line patterns on the graphics canvas, renewed every second until a key
// ends it (that key is dropped). One instance for the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "console/toolkit.h"
#include "host/graphics.h"
#include "host/host.h"
#include "saver/pattern_frame.h"
#include "station/config.h"

namespace quorvel::saver {

// screenSaveMode, by its values in quorvel.cfg. Any other value shows the
// saver but keeps the last picture.
enum class SaverMode : std::int16_t { BlankScreen = 0, WanderingLogo = 1, LinePatterns = 2 };

// What the picture shows of the current pass, and the colours it takes.
struct SaverPicture {
    std::string passName;
    std::string countdown;  // as in the status lines, or the "is down" marker
    int currentPassColor = 0;
    int logoColor = 0;
    int backgroundColor = 0;
};

// What the saver asks of the program around it.
class SaverScene {
public:
    virtual ~SaverScene() = default;
    virtual void drawLogo(int column, int row) = 0;  // framed, with the station's call
    // The main screen drawn again on a cleared screen (without clearing it
    // once more), the satellite window with it when that is shown.
    virtual void restoreMainScreen() = 0;
};

class ScreenSaver {
public:
    explicit ScreenSaver(platform::Host& host);

    // The canvas mode 2 draws on; without one, mode 2 fails as graphics does.
    void useGraphics(platform::Graphics& graphics) { graphics_ = &graphics; }

    // The eight settings, after every reading of the configuration; a
    // graphics failure's fall-back to mode 1 ends here.
    void configure(const scheduler::ScreenSaverSettings& settings);

    // The once-a-second tick. stop becomes true when a key waits for the
    // main loop (the saver was not showing); a key while it shows ends the
    // saver and is dropped. Returns whether the saver shows after the tick.
    bool tick(const console::ConsoleStyle& style, SaverScene& scene, const SaverPicture& picture, bool& stop);

    void stop();      // off the screen (cleared), idle count 0; the caller redraws
    void startNow();  // the next tick shows the saver (Ctrl-B)
    void restartIdle() { idleSeconds_ = 0; }
    bool showing() const { return showing_; }
    bool backgroundWork() const { return settings_.screenBlankCalculate != 0; }

    SaverMode mode() const { return mode_; }
    int idleSeconds() const { return idleSeconds_; }
    int logoColumn() const { return logoColumn_; }
    int logoRow() const { return logoRow_; }
    const PatternFrames& patterns() const { return patterns_; }

private:
    void endOnKey(SaverScene& scene, int backgroundColor);
    void drawPicture(const console::ConsoleStyle& style, SaverScene& scene, const SaverPicture& picture);
    void drawLogoStep(SaverScene& scene, const SaverPicture& picture);
    bool drawGraphicsStep(const console::ConsoleStyle& style, const SaverPicture& picture);  // false: failed
    bool openGraphics(const console::ConsoleStyle& style);
    FrameSettings frameSettings() const;

    platform::Host& host_;
    platform::Graphics* graphics_ = nullptr;
    scheduler::ScreenSaverSettings settings_{.screenSaveSeconds = -1};  // until configured: never shows
    SaverMode mode_ = SaverMode::WanderingLogo;                         // screenSaveMode, or 1 after a graphics failure
    bool showing_ = false;
    bool graphicsOpen_ = false;
    int idleSeconds_ = 0;
    int logoColumn_ = 1, logoRow_ = 2;
    PatternFrames patterns_;
};

}  // namespace quorvel::saver
