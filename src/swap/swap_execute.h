// Swap and execute: runs a child program through the command interpreter
// with Quorvel's image put out of the way and brought back afterwards. On
// this host the image is the console (cells, window, cursor, attribute): it
// goes to the swap file before the child starts and is read back and put on
// the screen when the child has ended. EMS and XMS are reported absent, so
// the disk file is the medium whenever swapping is allowed at all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "textmode/screen.h"

namespace quorvel::swap {

enum class SwapMedium { None, Ems, Xms, Disk };

// The phases handed to the progress callback.
enum SwapPhase : int {
    kPhaseStart = 0,       // before anything is swapped
    kPhaseSwappedOut = 1,  // medium chosen and size known; interactive shell only
    kPhaseChildEnded = 2,  // interactive shell, or the run failed
    kPhaseDone = 3,
};

// runSwapped results besides 0 (started) and the start errors of
// child_process.h (2 not found, 8 out of memory ...).
inline constexpr int kSwapNoMedium = -5;
inline constexpr int kSwapCopyOutFailed = 1;

// Bytes of the console image in the swap file.
// cells (character, attribute), window edges and cursor (16-bit each), then
// attribute, line wrap and cursor shown (a byte each).
inline constexpr std::int32_t kSwapImageBytes = platform::kScreenColumns * platform::kScreenRows * 2 + 6 * 2 + 3;

struct SwapState {
    bool initialised = false;
    bool emsAllowed = false;  // swapType bit value 2
    bool xmsAllowed = false;  // swapType bit value 1
    SwapMedium chosen = SwapMedium::None;
    std::int32_t size = 0;      // bytes swapped out by the current run; 0 while none is chosen
    std::FILE* file = nullptr;  // the disk medium while a child runs
    std::string fileHostPath;
    bool messages = true;  // "Swapping out..." texts on standard error
    std::int16_t lastResult = 0;
};

using SwapProgress = std::function<void(int phase, const SwapState& state)>;

// Start-up: the media swapType allows; unless it is 16 (no swapping) the
// machinery is initialised. swapType is read here only, once per run.
void setUpSwapping(SwapState& state, int swapType);
void initSwapping(SwapState& state);  // a second call does nothing

// Runs command with the console swapped out to swapFileName. With
// useInterpreter set (or an empty command) the command goes to the command
// interpreter (an empty one starts an interactive shell); otherwise its first
// word is the program. Returns 0 when the child was started, kSwapNoMedium,
// kSwapCopyOutFailed (nothing run), or the start error.
int runSwapped(SwapState& state, platform::Host& host, std::string_view command, bool useInterpreter,
               const SwapProgress& progress, std::string_view swapFileName);
void releaseSwapMedium(SwapState& state);
void setSwapMessages(SwapState& state, bool on);

const char* mediumName(SwapMedium medium);  // "EMS", "XMS", "Disk"; "" for none

// The console image as stored in the swap file, little-endian.
std::string encodeScreenImage(const platform::ScreenImage& image);
bool decodeScreenImage(std::string_view bytes, platform::ScreenImage& image);  // false: not a valid image

}  // namespace quorvel::swap
