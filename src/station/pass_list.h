// The schedule in memory: one PassRecord per predicted pass, the PassList
// that holds them in AOS order with the current pass and the pass window's
// first row, and the short pass name that names passes and their files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::scheduler {

inline constexpr int kMaxPasses = 400;
inline constexpr std::size_t kPassNameLength = 6;

struct PassRecord {
    std::int32_t aos = 0;           // acquisition of signal, calendar seconds
    std::int32_t los = 0;           // loss of signal, calendar seconds
    std::int32_t maxTime = 0;       // highest elevation, calendar seconds; identifies the pass
    std::int32_t abortTime = -1;    // when a more important pass takes over; -1 none
    std::int16_t maxElevation = 0;  // whole degrees
    std::string name;               // shortPassName of the satellite, at most 6 characters
    std::uint8_t priority = 0;      // 0: do not run (dead or passed by)
    bool abortFromFile = false;     // abortTime came from the pass file and is never recomputed

    bool hasAbort() const { return abortTime > 0; }
    bool operator==(const PassRecord&) const = default;
};

struct PassList {
    std::vector<PassRecord> passes;  // at most kMaxPasses, AOS ascending after generation
    int currentPass = 0;             // index of the pass that runs next
    int windowTop = 0;               // index of the first pass in the pass window
    bool currentBlinks = false;      // the current pass blinks in the pass window (its alarm window)
    bool listChanged = false;        // a command changed the list: save before handing over or ending
    int skipOnSave = -1;             // index left out at the next save (may not run again); -1 none
    bool hasHeader = false;          // the loaded file began with the program's header line

    int count() const { return static_cast<int>(passes.size()); }
    // The pass at index i; an index outside the list throws std::out_of_range.
    PassRecord& at(int i) { return passes.at(static_cast<std::size_t>(i)); }
    const PassRecord& at(int i) const { return passes.at(static_cast<std::size_t>(i)); }
    // The current pass, or nullptr when currentPass is outside the list.
    const PassRecord* current() const
    {
        return currentPass >= 0 && currentPass < count() ? &passes[static_cast<std::size_t>(currentPass)] : nullptr;
    }
    // The pass after index i, or nullptr for the last pass.
    const PassRecord* nextAfter(int i) const
    {
        return i + 1 < count() ? &passes[static_cast<std::size_t>(i + 1)] : nullptr;
    }
};

// The last length characters of a satellite name (the whole name when it
// is not longer), every blank as "~". Pass names use 6, Morvane roots 5.
std::string shortPassName(std::string_view satelliteName, std::size_t length);

// The first token of a pass name (up to a blank).
std::string_view passNameToken(std::string_view name);

}  // namespace quorvel::scheduler
