// Free space and the loop's log; see station_extras.h.
#include "status/station_extras.h"

#include <algorithm>

namespace quorvel::status {

namespace {

// Bounds the work per read. When lines average more than about 409 bytes, fewer than kLoopLogLines
// of them fit.
constexpr std::size_t kLoopLogTailBytes = 8192;

}  // namespace

DiskState readDiskState(const std::string& hostFolder)
{
    DiskState state;
    state.freeBytes = platform::hostFreeBytes(hostFolder);
    // An unknown amount of free space leaves low false; only a measured value can raise it.
    state.low = state.freeBytes && *state.freeBytes < scheduler::kLowDiskBytes;
    return state;
}

std::vector<std::string> lastLines(const std::string& text, std::size_t count)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline ends at the text's size; start then passes the size and
        // the loop ends.
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

const std::vector<std::string>& LoopLogTail::lines()
{
    platform::HostFileChange now = platform::hostFileChange(path_);
    // readOnce_ forces the first read even if the file's stamp equals the default one in seen_.
    // The stamp is taken before reading, so a later write shows up at the next call.
    if (readOnce_ && now == seen_) return lines_;
    readOnce_ = true;
    seen_ = now;
    std::optional<std::string> tail = platform::readHostFileTail(path_, kLoopLogTailBytes);
    readable_ = tail.has_value();
    // A failed read clears the old lines instead of leaving them to look current.
    lines_ = tail ? lastLines(*tail, kLoopLogLines) : std::vector<std::string>{};
    return lines_;
}

}  // namespace quorvel::status
