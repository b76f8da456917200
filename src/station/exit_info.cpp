// The exitinfo.dat record; see exit_info.h.
#include "station/exit_info.h"

#include <cstdio>

#include "platform/files.h"
#include "station/pass_list.h"
#include "station/text_fields.h"

namespace quorvel::scheduler {

namespace {

// Packs the hand-over record into bytes, unpacks it again, and compares satellite roots by their
// last characters. Encoding sets the layout by the order of its appends while reading uses the
// offsets 4, 8 and 15, so the two must change together. A read changes the caller's record only
// after all the bytes have arrived.
constexpr std::size_t kRootField = 7;
constexpr std::size_t kRootCompared = 5;

}  // namespace

std::string encodeExitInfo(const ExitInfoRecord& record)
{
    std::string bytes;
    platform::putI32(bytes, record.abortPoint);
    platform::putI32(bytes, record.handoverPoint);
    // Cut to six characters, so the padding leaves at least one zero to end the field.
    std::string root = record.root.substr(0, kRootField - 1);
    root.resize(kRootField, '\0');
    bytes += root;
    platform::putI16(bytes, static_cast<std::int16_t>(record.status));
    return bytes;
}

bool readExitInfo(ExitInfoRecord& record)
{
    platform::OpenFile file(kExitInfoFileName, "rb");
    if (!file) return false;
    std::uint8_t bytes[kExitInfoSize];
    bool whole = platform::readBytes(file.get(), bytes, sizeof bytes);
    if (!whole) return false;
    record.abortPoint = platform::getI32(bytes);
    record.handoverPoint = platform::getI32(bytes + 4);
    const char* root = reinterpret_cast<const char*>(bytes + 8);
    std::size_t length = 0;
    while (length < kRootField - 1 && root[length] != '\0') ++length;
    record.root.assign(root, length);
    record.status = static_cast<std::uint16_t>(platform::getI16(bytes + 15));
    return true;
}

bool writeExitInfo(const ExitInfoRecord& record, std::string* reason)
{
    return platform::replaceFile(kExitInfoFileName, encodeExitInfo(record), reason);
}

bool sameSatelliteRoot(std::string_view a, std::string_view b)
{
    // An empty root names no satellite, so two empty ones do not match.
    return !a.empty() && !b.empty() &&
           equalIgnoringCase(shortPassName(a, kRootCompared), shortPassName(b, kRootCompared));
}

}  // namespace quorvel::scheduler
