// qvpredict: satellite states and passes from an element file, run in a
// station folder; it takes the station from quorvel.cfg there when present,
// else the built-in defaults, and the satellites' minimum elevations from
// quorvel.pri when present. FILE is a DOS name, or a host path as a shell
// gives it (see elementFileArgument). The schedule command takes its
// station folder as an argument instead (schedule_tool.h).
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/child_process.h"
#include "platform/dos_paths.h"
#include "platform/files.h"
#include "platform/unseen_host.h"
#include "qvpredict/predict_tool.h"
#include "qvpredict/schedule_tool.h"
#include "station/config.h"
#include "station/priority_file.h"

namespace {

using namespace quorvel;

orbit::PredictSettings stationSettings(platform::Host& host)
{
    scheduler::Config config;
    if (platform::fileExists(scheduler::configFileName(0))) scheduler::readConfig(host, true, 0, config);
    orbit::PredictSettings settings;
    settings.site = {config.siteLatitude, config.siteLongitude, config.siteElevation};
    settings.twoLineKeps = config.twoLineKeps;
    settings.displaySatelliteCaps = config.displaySatelliteCaps;
    settings.horizonMask = config.genKepMinElevation;
    settings.minKepTimeStep = config.minKepTimeStep;
    settings.aoslosAccuracy = config.aoslosAccuracy;
    if (platform::fileExists(scheduler::priorityFileName(0))) {
        scheduler::PriorityTable priorities;
        scheduler::PassList noPasses;
        scheduler::loadPriorityFile(host, console::ConsoleStyle{}, priorities, noPasses, config.displaySatelliteCaps,
                                    config.maximumRuns, 0);
        for (const auto& entry : priorities.entries)
            settings.minElevations.emplace_back(entry.satName, entry.minElevation);
    }
    return settings;
}

// FILE typed in a shell is often a host path ("/srv/keps/orbs???n.ele",
// "../keps.txt"), which the drive rule would put under C:\ or stop at its
// root. A name with "/" whose folder exists on the host is read from that
// folder, as its bare name; anything else stays a DOS name. The station's
// own files are read before, from the folder qvpredict started in.
void elementFileArgument(std::vector<std::string>& args)
{
    if (args.size() < 2) return;
    std::string& file = args[1];
    std::size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash + 1 == file.size() || file.find('\\') != std::string::npos) return;
    std::string folder = slash == 0 ? "/" : file.substr(0, slash);
    if (platform::changeDirectory(folder)) file.erase(0, slash + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (auto answered = platform::answerAboutRequest(argc, argv, orbit::kPredictAbout)) return *answered;
    std::vector<std::string> args(argv + 1, argv + argc);
    // The schedule runs in a copy of the station folder it names, which becomes C:.
    if (orbit::namesSchedule(args)) return orbit::runSchedule(args, stdout, stderr);
    platform::anchorDriveCHere();
    std::string unreadable =
        scheduler::unreadableSettings({scheduler::configFileName(0), scheduler::priorityFileName(0)});
    if (!unreadable.empty()) {
        std::fprintf(stderr, "qvpredict: %s\n", unreadable.c_str());
        return 1;
    }
    platform::UnseenHost unseen;
    orbit::PredictSettings settings = stationSettings(unseen.host);
    elementFileArgument(args);
    return orbit::runPredict(args, settings, stdout, stderr);
}
