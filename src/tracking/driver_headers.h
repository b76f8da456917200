// Reading the handlers' headers on a vector, as detection and Vantorel do:
// the signature at offset 10 and the previous handler's far address at
// offset 4, and the walk down the chain while handlers carry "RotorDRV".
#pragma once

#include <string>

#include "host/drivers.h"

namespace quorvel::tracking {

// A chain that loops back on itself is walked this far and no further.
inline constexpr int kMaxChainWalk = 64;

platform::FarAddress atOffset(platform::FarAddress handler, std::uint16_t offset);
// The 16 signature bytes (fewer when the drivers do not answer).
std::string handlerSignature(platform::Drivers& drivers, int vector, platform::FarAddress handler);
platform::FarAddress previousHandler(platform::Drivers& drivers, int vector, platform::FarAddress handler);

struct ChainWalk {
    int rotorHandlers = 0;   // handlers passed that carry "RotorDRV" (FlipDRV's included)
    bool flipFound = false;  // one of them is "RotorDRV+FlipDRV"
};
// From the handler the vector points at, while the signature begins with
// "RotorDRV": stops at FlipDRV, else goes on to the previous handler.
ChainWalk walkRotorChain(platform::Drivers& drivers, int vector);

}  // namespace quorvel::tracking
