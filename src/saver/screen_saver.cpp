// The screen saver; see screen_saver.h.
#include "saver/screen_saver.h"

#include <algorithm>

#include "effects/signature.h"
#include "station/pass_file.h"
#include "textmode/screen.h"

namespace quorvel::saver {

namespace {

// The logo box wanders over columns 1-55 and rows 2-18.
constexpr int kLogoColumnStep = 3, kLogoLastColumn = 56, kLogoFirstColumn = 1;
constexpr int kLogoRowPastLast = 19, kLogoFirstRow = 2;
// The graphics error box: kept open, blue, light red, two seconds.
constexpr int kErrorBoxBackground = 1, kErrorBoxForeground = 12, kErrorBoxMs = 2000;

void clearWholeScreen(platform::Screen& screen)
{
    // The window is widened first, since clearing acts on the current window only.
    screen.wholeScreenWindow();
    screen.clearWindow();
}

std::string passText(const SaverPicture& picture)
{
    return console::formatLine("%6s %s", picture.passName.c_str(), picture.countdown.c_str());
}

}  // namespace

ScreenSaver::ScreenSaver(platform::Host& host) : host_(host) {}

void ScreenSaver::configure(const scheduler::ScreenSaverSettings& settings)
{
    settings_ = settings;
    // The number is not checked here; one without a case in drawPicture draws nothing new.
    // Configuring also undoes an earlier fall back from graphics to the logo.
    mode_ = static_cast<SaverMode>(settings.screenSaveMode);
}

// Only the counter is set; the picture appears at the next tick that finds no key waiting. With a
// negative setting tick still shows nothing.
void ScreenSaver::startNow() { idleSeconds_ = settings_.screenSaveSeconds; }

void ScreenSaver::stop()
{
    if (showing_) {
        // Graphics must be closed before the text screen is cleared. When nothing shows, only the
        // idle count starts again.
        if (graphicsOpen_) graphics_->close();
        graphicsOpen_ = false;
        showing_ = false;
        clearWholeScreen(host_.screen);
    }
    idleSeconds_ = 0;
}

bool ScreenSaver::tick(const console::ConsoleStyle& style, SaverScene& scene, const SaverPicture& picture, bool& stop)
{
    if (host_.keyboard.keyAvailable()) {
        // A key with no picture showing stays unread and is reported through stop. One that ends
        // the saver is taken by endOnKey and leaves stop false. Either way the result is false, as
        // endOnKey has cleared showing_.
        stop = !showing_;
        if (showing_) endOnKey(scene, picture.backgroundColor);
        return showing_;
    }
    // One call counts as one second. The count halts at the limit, so it cannot overflow in a long
    // showing: with a limit of 300 the 300th keyless tick from 0 draws the first picture, and each
    // later one draws the next. A limit of 0 shows it at once.
    if (idleSeconds_ < settings_.screenSaveSeconds) ++idleSeconds_;
    stop = false;
    if (idleSeconds_ >= settings_.screenSaveSeconds && settings_.screenSaveSeconds >= 0) {
        drawPicture(style, scene, picture);
        showing_ = true;
    }
    return showing_;
}

// A key while the saver shows: the main screen back, the key dropped.
void ScreenSaver::endOnKey(SaverScene& scene, int backgroundColor)
{
    // This closes any graphics first, so that the main screen is rebuilt on the text display. The
    // key that tick only saw is read last, which keeps it from acting on the main screen.
    this->stop();
    console::clearScreen(host_, backgroundColor);
    scene.restoreMainScreen();
    console::readKey(host_);
}

void ScreenSaver::drawPicture(const console::ConsoleStyle& style, SaverScene& scene, const SaverPicture& picture)
{
    host_.screen.setTextBackground(0);
    switch (mode_) {
    case SaverMode::BlankScreen: clearWholeScreen(host_.screen); break;
    case SaverMode::WanderingLogo: drawLogoStep(scene, picture); break;
    case SaverMode::LinePatterns:
        if (drawGraphicsStep(style, picture)) break;
        // Graphics failed: mode 1 from now on, this second included.
        mode_ = SaverMode::WanderingLogo;
        // The error box has been on the screen, so window and background are set again. The
        // picture's background holds for this step only; the next tick starts from 0 again.
        host_.screen.wholeScreenWindow();
        host_.screen.setTextBackground(picture.backgroundColor);
        drawLogoStep(scene, picture);
        break;
    default: break;  // any other mode keeps the last picture
    }
}

void ScreenSaver::drawLogoStep(SaverScene& scene, const SaverPicture& picture)
{
    platform::Screen& screen = host_.screen;
    clearWholeScreen(screen);
    logoColumn_ += kLogoColumnStep;
    // From column 1 the box visits 1, 4 and so on to 55, then 58 is past the limit and it returns
    // to 1. That makes 19 columns against 17 rows, so a place repeats only after 323 steps.
    if (logoColumn_ > kLogoLastColumn) logoColumn_ = kLogoFirstColumn;
    if (++logoRow_ == kLogoRowPastLast) logoRow_ = kLogoFirstRow;
    scene.drawLogo(logoColumn_, logoRow_);
    // gotoXY counts from the window's corner, so the whole screen is selected again after the logo
    // is drawn.
    screen.wholeScreenWindow();
    screen.setTextColor(picture.currentPassColor);
    screen.gotoXY(logoColumn_ + 5, logoRow_ + 1);
    screen.write(passText(picture));
}

bool ScreenSaver::openGraphics(const console::ConsoleStyle& style)
{
    // Without a graphics object -1 stands for failure, and the message is then a fixed text, as
    // there is nothing to ask for errorText.
    int result = graphics_ ? graphics_->open() : -1;
    if (result == platform::Graphics::kOk) {
        graphicsOpen_ = true;
        return true;
    }
    std::string why = graphics_ ? graphics_->errorText(result) : std::string("no graphics display");
    console::messageBox(host_, style, console::formatLine("Graphics error: %s\n", why.c_str()),
                        console::kMessageKeepOpen, kErrorBoxBackground, kErrorBoxForeground, kErrorBoxMs);
    host_.screen.wholeScreenWindow();
    return false;
}

bool ScreenSaver::drawGraphicsStep(const console::ConsoleStyle& style, const SaverPicture& picture)
{
    // The first frame of a showing (or of mode 2 set while another picture showed).
    bool firstFrame = !graphicsOpen_;
    // A successful opening sets graphicsOpen_, so later ticks skip this and continue the pattern
    // until stop() closes the display.
    if (firstFrame && !openGraphics(style)) return false;
    FrameTexts texts{passText(picture),
                     console::formatLine("Quorvel %4.3lf  de ", scheduler::kProgramVersion) + effects::signatureText(),
                     picture.currentPassColor, picture.logoColor};
    patterns_.draw(*graphics_, host_.keyboard, frameSettings(), texts, firstFrame, host_.clock.now());
    return true;
}

// Settings that divide or step below 1 are taken as 1.
FrameSettings ScreenSaver::frameSettings() const
{
    // A cycle count of 0 would be a division by zero in PatternFrames::draw, and a step of 0 would
    // keep drawLines on the same line until a key came. The line rate passes unchanged: 0 or less
    // simply draws no lines.
    return FrameSettings{std::max<int>(settings_.screenFreqCycles, 1), std::max<int>(settings_.screenColorCycles, 1),
                         std::max<int>(settings_.screenPatternCycles, 1), settings_.screenLineRate,
                         std::max<int>(settings_.screenLineStep, 1)};
}

}  // namespace quorvel::saver
