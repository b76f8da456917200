// The run record and the run check; see run_record.h.
#include "station/run_record.h"

#include <algorithm>
#include <cstdio>

#include "console/notices.h"
#include "platform/files.h"
#include "station/exit_info.h"
#include "station/pass_time.h"
#include "station/text_fields.h"

namespace quorvel::scheduler {

namespace {

// The next pass may be started this many seconds before its own start point
// and still count as taking over.
constexpr std::int64_t kTakeoverSlackSeconds = 2;

bool decodeRunRecord(std::FILE* file, RunRecord& record)
{
    std::uint8_t bytes[kRunRecordSize];
    if (!platform::readBytes(file, bytes, sizeof bytes)) return false;
    const char* name = reinterpret_cast<const char*>(bytes);
    std::size_t length = 0;
    while (length < kPassNameLength && name[length] != '\0') ++length;
    record.runName.assign(name, length);
    record.runMaxTime = platform::getI32(bytes + 6);
    record.runStartTime = platform::getI32(bytes + 10);
    record.runCount = std::max<std::int16_t>(0, platform::getI16(bytes + 14));
    return true;
}

Fatal cannotWrite(platform::Host& host, const console::ConsoleStyle& style, std::string_view reason)
{
    showError(host, style, "Error, could not open quorvel.dat for write", console::kMessageWaitKey);
    return Fatal{withReason("quorvel.dat file could not be opened for write.\n", reason)};
}

// The record replaces the file whole; result, or the fatal result when it cannot.
OrFatal<int> storeRunRecord(platform::Host& host, const console::ConsoleStyle& style, const RunRecord& record,
                            int result)
{
    std::string reason;
    if (!platform::replaceFile(kRunRecordFileName, encodeRunRecord(record), &reason))
        return cannotWrite(host, style, reason);
    return result;
}

// The next pass, no more important than this one, overlaps it and is about
// to start, and the station gives a pass up for the next when idle. The
// last pass of the list has no next pass, which never overlaps.
bool nextTakesOverWhenIdle(const PassList& list, int i, std::int32_t now, int abortWhenIdle, int beforeAOS)
{
    const PassRecord& pass = list.at(i);
    const PassRecord* next = list.nextAfter(i);
    return next && next->aos < pass.los && next->priority >= 1 && next->priority <= pass.priority &&
           now > static_cast<std::int64_t>(next->aos) - beforeAOS - kTakeoverSlackSeconds && abortWhenIdle != 0;
}

// Morvane's record of the last hand-over lets the pass run on: it is this
// satellite's, the pass is not finished, and the next pass comes after the
// handover point. The last pass of the list has no next pass, which never
// comes before the handover point.
bool exitInfoAllowsRepeat(const PassList& list, int i)
{
    ExitInfoRecord info;
    if (!readExitInfo(info)) return false;
    const PassRecord* next = list.nextAfter(i);
    return sameSatelliteRoot(info.root, list.at(i).name) && info.status != kExitStatusFinished &&
           (!next || next->aos > info.handoverPoint);
}

}  // namespace

int allowedRuns(const PriorityTable& table, const PassRecord& pass)
{
    int index = findPrioritySatellite(table, pass.name);
    return index < 0 ? kDefaultAllowedRuns : table.at(index).maxRuns;
}

bool belongsTo(const RunRecord& stored, const PassRecord& pass)
{
    return equalIgnoringCase(stored.runName, std::string_view(pass.name).substr(0, kPassNameLength)) &&
           pass.aos < stored.runMaxTime && stored.runMaxTime < pass.los;
}

std::string encodeRunRecord(const RunRecord& record)
{
    std::string bytes = record.runName.substr(0, kPassNameLength);
    bytes.resize(kPassNameLength, '\0');
    platform::putI32(bytes, record.runMaxTime);
    platform::putI32(bytes, record.runStartTime);
    platform::putI16(bytes, record.runCount);
    return bytes;
}

bool readRunRecord(RunRecord& record)
{
    platform::OpenFile file(kRunRecordFileName, "rb");
    if (!file) return false;
    return decodeRunRecord(file.get(), record);
}

OrFatal<int> checkPassRun(RunCheckContext& context, const RunCheck& check)
{
    platform::Host& host = context.host;
    const console::ConsoleStyle& style = context.style;
    PassList& list = context.list;
    const PriorityTable& table = context.table;
    const std::int32_t now = check.now;
    if (check.passIndex < 0 || check.passIndex >= list.count()) return 0;
    const PassRecord& pass = list.at(check.passIndex);
    if (!withinRunTimes(table, pass, now)) return 0;
    platform::OpenFile file(kRunRecordFileName, "rb");
    if (!file) {
        // The first run check of the station creates the file, a count of 0 when not recording.
        RunRecord first{pass.name, pass.maxTime, now, static_cast<std::int16_t>(check.record)};
        return storeRunRecord(host, style, first, 1);
    }
    RunRecord stored;
    bool whole = decodeRunRecord(file.get(), stored);
    file.close();  // before the record is replaced

    if (!whole || !belongsTo(stored, pass)) {
        // A record of another pass (or none): this is the pass's first run.
        if (!check.record) return 1;
        return storeRunRecord(host, style, RunRecord{pass.name, pass.maxTime, now, 1}, 1);
    }
    if (stored.runCount < allowedRuns(table, pass) &&
        (!nextTakesOverWhenIdle(list, check.passIndex, now, check.abortWhenIdle, check.beforeAOS) ||
         exitInfoAllowsRepeat(list, check.passIndex))) {
        list.skipOnSave = -1;
        if (!check.record) return stored.runCount;
        ++stored.runCount;
        return storeRunRecord(host, style, RunRecord{stored.runName, pass.maxTime, now, stored.runCount},
                              stored.runCount);
    }
    list.skipOnSave = check.passIndex;
    return 0;
}

std::string buildLastRunText()
{
    RunRecord record;
    if (!readRunRecord(record)) return "Last: No Data";
    return console::formatLine("Last: %7s %2d %s", record.runName.c_str(), record.runCount,
                               colonTimeText(record.runStartTime).c_str());
}

}  // namespace quorvel::scheduler
