// The configuration values that the pass file, the pass window, the
// priority file and the run check read, named as the keys of quorvel.cfg,
// with the same defaults.
#pragma once

namespace quorvel::scheduler {

struct ScheduleSettings {
    int passesToDisplay = 4;   // pass window rows; 22 fills the right side (no satellite window)
    int displayAOSLOS = 0;     // satellite window heading with the Time/Alt. column
    int titleColor = 4;
    int currentPassColor = 10; // 128 added while the current pass blinks for its alarm
    int deadPassColor = 5;
    int conflictColor = 6;
    int futurePassColor = 3;
    int borderColor = 1;
    int backgroundColor = 0;
    int displaySatelliteCaps = 0;  // non-zero: priority-file names in capitals, else small letters
    int maximumRuns = 3;           // runs of a pass when the priority file gives 0
    int abortWhenIdle = 0;
    int beforeAOS = 30;            // seconds before AOS at which a pass is started
    int sortGenThreshold = 50;     // fewer loaded passes than this start a generation
};

}  // namespace quorvel::scheduler
