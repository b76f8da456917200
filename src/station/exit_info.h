// exitinfo.dat: the 17-byte record Quorvel leaves for the Morvane pass
// program at a hand-over and reads back in the run check. Little-endian,
// no padding: abort point (int32), handover point (int32), root (7 bytes,
// zero-terminated), status (uint16; Morvane writes 3 for a finished pass).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::scheduler {

inline constexpr std::size_t kExitInfoSize = 17;
inline constexpr std::uint16_t kExitStatusFinished = 3;
inline constexpr const char* kExitInfoFileName = "exitinfo.dat";

struct ExitInfoRecord {
    std::int32_t abortPoint = 0;     // the pass's abortTime - lead; 0 without an abort time
    std::int32_t handoverPoint = 0;  // the next pass's aos - lead when it may cut the pass short; else 0
    std::string root;                // satellite root name, at most 6 characters
    std::uint16_t status = 0;        // 0 as written by Quorvel
};

std::string encodeExitInfo(const ExitInfoRecord& record);
// False when the file is missing or shorter than the record.
bool readExitInfo(ExitInfoRecord& record);
// Creates or replaces the file whole; false (with the reason when asked)
// when it cannot, the previous file then staying as it was.
bool writeExitInfo(const ExitInfoRecord& record, std::string* reason = nullptr);

// The one rule by which a Morvane root (the last 5 characters of a
// satellite name), a pass name (the last 6) and a morvane.dir key (the
// last 6) name the same satellite: their last 5 characters agree, case
// ignored. For names of up to five characters this is plain equality.
bool sameSatelliteRoot(std::string_view a, std::string_view b);

}  // namespace quorvel::scheduler
