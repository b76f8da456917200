// qvpredict: satellite states and passes from an element file, run in a
// station folder; it takes the station from quorvel.cfg there when present,
// else the built-in defaults.
#include <cstdio>
#include <string>
#include <vector>

#include "orbit/predict_tool.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/screen.h"
#include "platform/system_clock.h"
#include "scheduler/config.h"

namespace {

using namespace quorvel;

// The tool never shows the console: whatever the configuration reader draws
// lands in a screen nobody sees, and no key ever comes.
class NoKeys : public platform::Keyboard {
public:
    bool keyAvailable() override { return false; }
    int readKey() override { return platform::key::kEscape; }
    bool waitForKeyOrTimeout(int) override { return false; }
};

class SilentSpeaker : public platform::Speaker {
public:
    void toneOn(int) override {}
    void toneOff() override {}
};

class NoCommands : public platform::Commands {
public:
    int run(const std::string&) override { return -1; }
};

orbit::PredictSettings stationSettings(platform::Host& host)
{
    scheduler::Config config;
    if (platform::fileExists(scheduler::configFileName(0))) scheduler::readConfig(host, true, 0, config);
    orbit::PredictSettings settings;
    settings.site = {config.siteLatitude, config.siteLongitude, config.siteElevation};
    settings.twoLineKeps = config.twoLineKeps;
    settings.displaySatelliteCaps = config.displaySatelliteCaps;
    settings.horizonMask = config.genKepMinElevation;
    return settings;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::Screen screen;
    NoKeys keyboard;
    platform::SystemClock clock;
    SilentSpeaker speaker;
    NoCommands commands;
    platform::Host host {screen, keyboard, clock, speaker, commands};
    std::vector<std::string> args(argv + 1, argv + argc);
    return orbit::runPredict(args, stationSettings(host), stdout, stderr);
}
