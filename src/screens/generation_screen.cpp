// The generation screen; see generation_screen.h.
#include "screens/generation_screen.h"

#include <string>

#include "console/time_text.h"

namespace quorvel::scheduler {

namespace {

using console::formatLine;

constexpr int kYellow = 14, kBlue = 1, kGreen = 2, kFrameBackground = 0;
constexpr int kBadCrossingToneHz = 1000;
constexpr int kBadCrossingToneMs = 100;

// The AOS columns of a progress line: DDMONYY HH:MM:SS.
std::string aosText(std::int32_t aos)
{
    auto texts = console::formatPassTime(aos, {.colon = true, .withDate = true});
    return texts.date + " " + texts.time;
}

}  // namespace

// Works from the outside in: the screen is cleared, both frames are drawn, then the window is
// narrowed to the progress rows. GenerationProgress writes wherever the cursor stands, so this has
// to run before the search reports, with no other window set in between.
void drawGenerationScreen(platform::Host& host, const console::ConsoleStyle& style, int minKepTimeStep,
                          std::int32_t endTime)
{
    platform::Screen& screen = host.screen;
    screen.setCursorVisible(true);
    screen.setTextColor(kYellow);
    // The full window comes first so that the clearing reaches every row, not just a window left
    // by an earlier screen.
    screen.wholeScreenWindow();
    screen.clearWindow();
    console::drawFrame(host, style, 1, 1, 80, 3, kBlue, kYellow);
    screen.setWindow(2, 2, 79, 3);
    screen.gotoXY(3, 1);
    screen.write(formatLine("Generating pass data with min step %d seconds, to %s", minKepTimeStep,
                            console::dateText(endTime).c_str()));
    console::drawFrame(host, style, 1, 4, 80, 25, kFrameBackground, kGreen);
    screen.gotoXY(2, 2);
    screen.write("  #  Satellite     AOS              Azup  Azdn     Pass Length  Max Elevation");
    screen.setWindow(2, 6, 79, 24);
    screen.clearWindow();
    screen.gotoXY(1, 1);
}

// Leaves the line open, without a line end: the leading \r of passListed or crossingMissed then
// writes over it from the first column.
void GenerationProgress::aosSampled(const orbit::AosSampled& crossing)
{
    std::string name(crossing.name);
    host_.screen.write(formatLine("% 4d %-12s  %s % 4.0lf", crossing.number, name.c_str(),
                                  aosText(crossing.aos).c_str(), crossing.azimuth));
}

// The text begins and ends with \r, so it replaces an open AOS line and is itself replaced by the
// next report. The tone's sleep runs inside this call and holds up the caller for 100 ms.
void GenerationProgress::crossingMissed(const orbit::MissedCrossing& crossing)
{
    std::string name(crossing.name);
    if (crossing.rising)
        host_.screen.write(formatLine("\r%-12s bad AOS, missed horizon by %3.2lf deg, recalc, step size %-4d  \r",
                                      name.c_str(), crossing.missDegrees, crossing.stepSeconds));
    else
        host_.screen.write(formatLine("\r%-12s bad LOS, missed horizon by %3.2lf deg, recalc, step size %d  \r",
                                      name.c_str(), crossing.missDegrees, crossing.stepSeconds));
    // Tested after the write, so the mute drops the tone and its delay but not the message.
    if (soundMuted_) return;
    host_.speaker.toneOn(kBadCrossingToneHz);
    host_.clock.sleepMs(kBadCrossingToneMs);
    host_.speaker.toneOff();
}

// Rewrites the whole line, AOS columns included, and ends it with \r\n, so a listed pass keeps its
// row and the next report starts on a new one.
void GenerationProgress::passListed(const orbit::ListedPass& listed)
{
    std::string name(listed.name);
    std::string length = console::formatCountdown(listed.pass.aos, listed.pass.los);
    host_.screen.write(formatLine("\r% 4d %-12s  %s % 4.0lf  % 4.0lf     %s  ", listed.number, name.c_str(),
                                  aosText(listed.pass.aos).c_str(), listed.aosAzimuth, listed.losAzimuth,
                                  length.c_str()));
    host_.screen.write(formatLine("      % 6d\r\n", listed.pass.maxElevation));
}

bool GenerationProgress::keyPressed()
{
    // Asking first keeps the search from waiting in readKey. The key is then read so that it does
    // not stay queued for the next reader; its value does not matter.
    if (!host_.keyboard.keyAvailable()) return false;
    host_.keyboard.readKey();
    return true;
}

std::int32_t GenerationProgress::now() { return host_.clock.now(); }

}  // namespace quorvel::scheduler
