// The window-state file; see window_state.h.
#include "station/window_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "station/kep_order.h"

namespace quorvel::orbit {

namespace {

constexpr std::size_t kFileNameField = kMaxKepFileLength + 1;  // NUL-terminated, zero-filled
constexpr std::size_t kStampCompareFrom = 21;                  // bytes 0-20 are the search's own

// The members stand in the order of the file, but readStoredState fills them one by one, so
// padding in the struct does not affect the file format.
struct StoredState {
    EventTimes eventTimes{};
    std::int16_t firstRow = 0;
    std::int16_t sortFlag = 0;
    platform::FileStamp kepStamp{};
    platform::FileStamp orderStamp{};
    std::array<char, kFileNameField> fileName{};
};

bool readStoredState(StoredState& state)
{
    std::FILE* file = platform::openFile(kWindowStateFile, "rb");
    if (!file) return false;
    bool whole = true;
    // Once one read fails, whole stays false and the && skips the remaining reads, so the file is
    // still closed at a single place below.
    for (std::int32_t& time : state.eventTimes) whole = whole && platform::readI32(file, time);
    whole = whole && platform::readI16(file, state.firstRow) && platform::readI16(file, state.sortFlag) &&
            platform::readBytes(file, state.kepStamp.data(), state.kepStamp.size()) &&
            platform::readBytes(file, state.orderStamp.data(), state.orderStamp.size()) &&
            platform::readBytes(file, state.fileName.data(), state.fileName.size());
    std::fclose(file);
    // The last byte is forced to NUL because the file may hold any bytes there; namesCurrentFile
    // reads the field as a C string and would otherwise run past the array.
    state.fileName.back() = '\0';
    return whole;
}

// The 61-byte name field as written for the current element file.
std::array<char, kFileNameField> fileNameField(const std::string& currentKepFile)
{
    std::array<char, kFileNameField> field{};
    // The copy stops one byte short of the field, so the zero fill leaves a terminator even after
    // the longest name.
    std::memcpy(field.data(), currentKepFile.data(), std::min(currentKepFile.size(), kMaxKepFileLength));
    return field;
}

// The stored name is compared as a C string, whatever follows its NUL.
bool namesCurrentFile(const StoredState& stored, const std::string& currentKepFile)
{
    // The current name is cut to the length the field can hold, as fileNameField does when saving;
    // without the cut a longer name would never match its own stored form. The comparison is
    // case-sensitive.
    return std::string_view(stored.fileName.data()) == std::string_view(currentKepFile).substr(0, kMaxKepFileLength);
}

bool sameStamp(const platform::FileStamp& a, const platform::FileStamp& b)
{
    return std::equal(a.begin() + kStampCompareFrom, a.end(), b.begin() + kStampCompareFrom);
}

platform::FileStamp freshStamp(std::string_view fileName)
{
    // The stamp starts zeroed, so no unset bytes can reach the file or a comparison.
    platform::FileStamp stamp{};
    platform::takeFileStamp(fileName, stamp);
    return stamp;
}

}  // namespace

int loadWindowState(const KepTable& table, EventTimes& eventTimes, std::int16_t& firstRow, std::int16_t& sortFlag)
{
    StoredState stored;
    // On a failed read the state may be partly filled, so none of it is used: the caller keeps its
    // own first row and sort flag.
    if (!readStoredState(stored)) {
        eventTimes.fill(0);
        return 0;
    }
    // The row and sort flag are taken over even when the state turns out stale; staleness costs
    // only the event times.
    firstRow = stored.firstRow;
    sortFlag = stored.sortFlag;
    // The name is compared first, and the || takes a fresh stamp of the element file only when the
    // name matches.
    bool stale = !namesCurrentFile(stored, table.currentKepFile) ||
                 !sameStamp(stored.kepStamp, freshStamp(table.currentKepFile));
    if (!platform::fileExists(kKepOrderFile)) {
        // A newly written order file is not compared with the stored stamp; the times are dropped
        // in any case.
        writeKepOrder(table);
        stale = true;
    } else if (!sameStamp(stored.orderStamp, freshStamp(kKepOrderFile))) {
        stale = true;
    }
    eventTimes = stored.eventTimes;
    if (stale) eventTimes.fill(0);
    return 1;
}

void saveWindowState(const KepTable& table, const EventTimes& eventTimes, std::int16_t firstRow, std::int16_t sortFlag)
{
    std::string bytes;
    bytes.reserve(kWindowStateSize);
    for (std::int32_t time : eventTimes) platform::putI32(bytes, time);
    platform::putI16(bytes, firstRow);
    platform::putI16(bytes, sortFlag);
    // The fields carry no tags, so they must be appended in exactly the order readStoredState
    // reads them: the element file's stamp comes before that of the order file. Both are taken at
    // the moment of saving, so a later load notices changes made after it.
    for (const platform::FileStamp& stamp : {freshStamp(table.currentKepFile), freshStamp(kKepOrderFile)})
        bytes.append(reinterpret_cast<const char*>(stamp.data()), stamp.size());
    std::array<char, kFileNameField> name = fileNameField(table.currentKepFile);
    bytes.append(name.data(), name.size());
    platform::replaceFile(kWindowStateFile, bytes);  // unwritten, the next run searches afresh
}

int windowStateStale(const KepTable& table)
{
    StoredState stored;
    if (!readStoredState(stored)) return 1;
    // No stamps are compared here, so an element file changed under the same name gives 0;
    // loadWindowState is the one that notices such a change.
    return namesCurrentFile(stored, table.currentKepFile) ? 0 : 1;
}

}  // namespace quorvel::orbit
