// The flip folder owns Vantorel, the flip utility: it switches FlipDRV's
// antenna flip mode on or off, or only reports it, on the vector that the
// tracking program's IT.INI names.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/drivers.h"

namespace quorvel::flip {

inline constexpr int kDefaultVector = 0x63;

// The vector from the first " kct_int_number = <hex>" line of IT.INI, found
// in the folder INSTANTTRACK names (its first 40 characters, a DOS path such
// as C:\IT), then in the current folder; the default when neither file has
// one. A set INSTANTTRACK that gives no vector is said in unusable.
int vectorFromItIni(const std::string& instantTrack, std::string* unusable = nullptr);

// True when a line is the key line; vector gets its number (a byte, as the
// software interrupt takes it).
bool parseKctLine(std::string_view line, int& vector);

struct VantorelIo {
    std::function<void(std::string_view)> write;
    std::function<bool(std::string&)> readLine;  // false at the end of input
    std::string instantTrack;                    // the environment variable; empty when unset
    std::function<void(std::string_view)> warn;  // standard error
};

// argv[1..]; the exit code.
int runVantorel(const std::vector<std::string>& arguments, platform::Drivers& drivers, VantorelIo& io);

}  // namespace quorvel::flip
