// qvpredict schedule: the pass list Quorvel's start-up generates for a
// station folder from an empty pass file, run on a private copy of the
// folder (the station is left as it was) with the program's clock standing
// at the start instant.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quorvel::orbit {

// True when the words (options aside) ask for the schedule command.
bool namesSchedule(const std::vector<std::string>& args);

// args without the program name: [options] schedule STATION_DIR [START]
// [HOURS]. START defaults to now on the program clock, HOURS to the
// station's kepSearchHours. Exit codes as runPredict's.
int runSchedule(std::vector<std::string> args, std::FILE* out, std::FILE* err);

}  // namespace quorvel::orbit
