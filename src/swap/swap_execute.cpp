// Swap and execute, host form; see swap_execute.h.
#include "swap/swap_execute.h"

#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/swap_file.h"

namespace quorvel::swap {

namespace {

using platform::ScreenImage;

// Runs a child program while the console image waits in a swap file. runSwapped opens the file,
// has swapOutAndRun write the image, run the child and put the image back, and then deletes the
// file, reporting phases on the way. SwapState carries the open file, its path and its size
// between these steps, so one state serves one run at a time. A command of nothing but spaces and
// tabs asks for an interactive shell.
bool blankCommand(std::string_view command) { return command.find_first_not_of(" \t") == std::string_view::npos; }

void notify(const SwapProgress& progress, int phase, const SwapState& state)
{
    if (progress) progress(phase, state);
}

void tell(const SwapState& state, std::string_view text)
{
    if (state.messages) platform::writeStandardError(text);
}

// "a/b" gives "a", "/b" gives "/" because cutting at the slash would leave nothing, and "b" gives
// ".".
std::string folderOf(const std::string& hostPath)
{
    std::size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// EMS and XMS drivers do not exist on this host; the order of the media is kept.
bool emsPresent() { return false; }
bool xmsPresent() { return false; }

// Sets file, path, medium and size together, and only on success. Refusing when a medium is
// already chosen keeps a second run from overwriting the handle of the open file.
bool chooseSwapMedium(SwapState& state, std::string_view fileName, std::int32_t size)
{
    if (state.chosen != SwapMedium::None || size == 0) return false;
    if (state.emsAllowed && emsPresent()) return false;
    if (state.xmsAllowed && xmsPresent()) return false;
    if (fileName.empty()) return false;
    std::string path = platform::hostPath(fileName);
    // The folder is checked before the file is created, so a refusal leaves no file behind.
    if (!platform::folderTakesSwapFile(folderOf(path), size)) return false;
    state.file = platform::createSwapFile(path);
    if (!state.file) return false;
    state.fileHostPath = path;
    state.chosen = SwapMedium::Disk;
    state.size = size;
    return true;
}

// The flush makes a write error that buffering would hide show up here, while the child can still
// be held back.
bool copyOut(SwapState& state, const std::string& image)
{
    return std::fseek(state.file, 0, SEEK_SET) == 0 && platform::writeAll(state.file, image) &&
           std::fflush(state.file) == 0;
}

// The file position is at the end after copyOut, hence the rewind. A short read or a bad image
// returns false and leaves the caller's image as it was.
bool copyIn(SwapState& state, ScreenImage& image)
{
    std::string bytes(static_cast<std::size_t>(state.size), '\0');
    return std::fseek(state.file, 0, SEEK_SET) == 0 && platform::readBytes(state.file, bytes.data(), bytes.size()) &&
           decodeScreenImage(bytes, image);
}

int startChild(platform::Host& host, std::string_view command, bool useInterpreter)
{
    return useInterpreter ? platform::runThroughInterpreter(host.commands, command)
                          : platform::runProgramDirectly(command);
}

// The image is saved before the display is released, so a failed copy returns with nothing to
// undo. The result is that of starting the child; a failed read-back does not change it.
int swapOutAndRun(SwapState& state, platform::Host& host, std::string_view command, bool useInterpreter)
{
    // Stays in force until the function returns, so it covers the child's run and the read-back
    // too.
    platform::InterruptShield shield;
    tell(state, "Swapping out...");
    if (!copyOut(state, encodeScreenImage(host.screen.image()))) return kSwapCopyOutFailed;
    // The blanks must be as many as the message has characters, 15 here and 14 for the one below,
    // to wipe it from the line.
    tell(state, "\r               \r");
    host.screen.releaseDisplay();
    int result = startChild(host, command, useInterpreter);
    tell(state, "\r\nSwapping in...");
    ScreenImage image;
    if (copyIn(state, image)) {
        host.screen.restoreImage(image);
    } else {
        // The child spoilt the swap file. Quorvel's own memory never left,
        // so it goes on with a blank screen, which its caller redraws.
        host.screen.restoreImage(ScreenImage{});
    }
    tell(state, "\r              \r");
    host.screen.reclaimDisplay();
    return result;
}

void putByte(std::string& out, int value) { out.push_back(static_cast<char>(value)); }

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

// The low two bits are independent: 3 allows both media and 0 neither, which leaves the disk file.
// 16 has neither bit set and skips initialisation.
void setUpSwapping(SwapState& state, int swapType)
{
    state.xmsAllowed = (swapType & 1) != 0;
    state.emsAllowed = (swapType & 2) != 0;
    if (swapType != 16) initSwapping(state);
}

// The early return keeps a later call from resetting chosen and size while a swap file is open.
void initSwapping(SwapState& state)
{
    if (state.initialised) return;
    state.initialised = true;
    state.chosen = SwapMedium::None;
    state.size = 0;
}

int runSwapped(SwapState& state, platform::Host& host, std::string_view command, bool useInterpreter,
               const SwapProgress& progress, std::string_view swapFileName)
{
    if (!chooseSwapMedium(state, swapFileName, kSwapImageBytes)) return kSwapNoMedium;
    bool interactive = blankCommand(command);
    notify(progress, kPhaseStart, state);
    if (interactive) notify(progress, kPhaseSwappedOut, state);
    // A blank command is passed on as an empty one and forced through the interpreter, since it
    // has no first word to run.
    int result = swapOutAndRun(state, host, interactive ? std::string_view() : command, useInterpreter || interactive);
    // Also reported when the copy-out failed and no child ran.
    if (interactive || result != 0) notify(progress, kPhaseChildEnded, state);
    notify(progress, kPhaseDone, state);
    // Released after the last notification, so the callback still sees the medium and size.
    releaseSwapMedium(state);
    state.lastResult = static_cast<std::int16_t>(result);
    return result;
}

// With no medium chosen nothing is deleted, so a repeated call is harmless.
void releaseSwapMedium(SwapState& state)
{
    if (state.chosen == SwapMedium::Disk) platform::deleteSwapFile(state.file, state.fileHostPath);
    state.file = nullptr;
    state.fileHostPath.clear();
    state.chosen = SwapMedium::None;
    state.size = 0;
}

void setSwapMessages(SwapState& state, bool on) { state.messages = on; }

const char* mediumName(SwapMedium medium)
{
    switch (medium) {
    case SwapMedium::Ems: return "EMS";
    case SwapMedium::Xms: return "XMS";
    case SwapMedium::Disk: return "Disk";
    case SwapMedium::None: break;
    }
    return "";
}

// The order of the fields must match decodeScreenImage, and their total must be kSwapImageBytes,
// the only length that function accepts.
std::string encodeScreenImage(const ScreenImage& image)
{
    std::string out;
    out.reserve(kSwapImageBytes);
    for (const platform::Cell& cell : image.cells) {
        putByte(out, cell.ch);
        putByte(out, cell.attr);
    }
    for (int value :
         {image.window.left, image.window.top, image.window.right, image.window.bottom, image.cursorX, image.cursorY})
        platform::putI16(out, static_cast<std::int16_t>(value));
    putByte(out, image.attr);
    putByte(out, image.lineWrap ? 1 : 0);
    putByte(out, image.cursorVisible ? 1 : 0);
    return out;
}

// Decodes into a local image and assigns it only once all checks pass.
bool decodeScreenImage(std::string_view bytes, ScreenImage& image)
{
    if (bytes.size() != static_cast<std::size_t>(kSwapImageBytes)) return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    ScreenImage decoded;
    for (std::size_t i = 0; i < decoded.cells.size(); ++i) decoded.cells[i] = {data[2 * i], data[2 * i + 1]};
    // Fifteen bytes follow the cells: six 16-bit numbers at 0 to 11, then the attribute at 12 and
    // the two flags at 13 and 14.
    const std::uint8_t* fields = data + 2 * decoded.cells.size();
    decoded.window = {platform::getI16(fields), platform::getI16(fields + 2), platform::getI16(fields + 4),
                      platform::getI16(fields + 6)};
    decoded.cursorX = platform::getI16(fields + 8);
    decoded.cursorY = platform::getI16(fields + 10);
    decoded.attr = fields[12];
    const platform::TextWindow& w = decoded.window;
    // The cursor counts from 1 within the window: with left 11 and right 20, cursorX may be 1 to
    // 10.
    bool valid = inRange(w.left, 1, platform::kScreenColumns) && inRange(w.right, w.left, platform::kScreenColumns) &&
                 inRange(w.top, 1, platform::kScreenRows) && inRange(w.bottom, w.top, platform::kScreenRows) &&
                 inRange(decoded.cursorX, 1, w.right - w.left + 1) &&
                 inRange(decoded.cursorY, 1, w.bottom - w.top + 1) && fields[13] <= 1 && fields[14] <= 1;
    if (!valid) return false;
    decoded.lineWrap = fields[13] == 1;
    decoded.cursorVisible = fields[14] == 1;
    image = decoded;
    return true;
}

}  // namespace quorvel::swap
