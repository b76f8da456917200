// The AOS alarm: by beepMode the current pass's name in Morse (1), the
// station's own alarm program (2), or a siren sweeping up and down.
#pragma once

#include "scheduler/child_runner.h"
#include "scheduler/station.h"

namespace quorvel::scheduler {

inline constexpr int kSirenStartHz = 100;
inline constexpr int kSirenStepHz = 125;
inline constexpr int kSirenStepsEachWay = 10;
inline constexpr int kSirenStepBaseMs = 100;  // a step lasts this divided by beepSpeed

// Nothing while the sound is muted. Returns 1 when a key stopped the Morse
// alarm (the key stays waiting), else 0; the siren and the alarm program
// cannot be stopped by a key.
int soundAlarm(Station& station, ChildRunner& runner);

// The siren alone: numberBeepCycles sweeps of kSirenStepsEachWay steps up
// from 100 Hz and as many down. A beepSpeed below 1 counts as 1.
void soundSiren(platform::Host& host, const console::ConsoleStyle& style, int numberBeepCycles, int beepSpeed);

}  // namespace quorvel::scheduler
