// qvkeps: fetches, checks and installs the station's element file; see
// keps_tool.h. The station's readers may draw an error box: it lands in a
// screen nobody sees, and no key ever comes.
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/null_host.h"
#include "platform/system_clock.h"
#include "qvkeps/keps_tool.h"
#include "textmode/screen.h"

int main(int argc, char** argv)
{
    using namespace quorvel;
    if (auto answered = platform::answerAboutRequest(argc, argv, keps::kKepsAbout)) return *answered;
    platform::Screen screen;
    platform::NoKeyboard keyboard;
    platform::SystemClock clock;
    platform::SilentSpeaker speaker;
    platform::NoCommands commands;
    platform::Host host{screen, keyboard, clock, speaker, commands};
    return keps::runKeps(std::vector<std::string>(argv + 1, argv + argc), host, stdout, stderr);
}
