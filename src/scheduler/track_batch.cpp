// Writing track.bat and exitinfo.dat; see track_batch.h.
#include "scheduler/track_batch.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "console/notices.h"
#include "console/time_text.h"
#include "platform/files.h"
#include "station/exit_info.h"
#include "station/morvane_dir.h"
#include "station/pass_time.h"
#include "station/station_names.h"

namespace quorvel::scheduler {

namespace {

// Program types of the priority file.
constexpr int kOwnBatchProgram = 0;
constexpr int kDravelonProgram = 1;
constexpr int kMorvaneProgram = 2;

// Morvane's configuration file names hold 5 characters of the satellite
// name, every other root 6.
constexpr std::size_t kMorvaneRootLength = 5;

// A pass started at once runs until Dravelon or the operator ends it.
constexpr std::int32_t kTrackNowSeconds = 50000;
// An idle task cut short for the daily batch runs this much past the
// batch's time, so that Quorvel is back after the target time has come.
constexpr std::int32_t kDailyBatchOverrun = 22;
// With this little time left the idle task is not worth starting.
constexpr std::int32_t kShortestIdleTask = 10;

constexpr const char* kPbLines = "if errorlevel 1 goto no_pb\ncall spb.bat\n:no_pb\n";
constexpr const char* kExitText = "cls\n@Echo Hit ^C to abort\n@PAUSE\n";
constexpr const char* kOutOfPassesText = "cls\n@Echo Hit ^C to abort, out of passes\n@PAUSE\n";

// 32-bit calendar arithmetic as the files hold it, wrapping instead of
// overflowing on a garbage time.
std::int32_t shifted(std::int32_t time, std::int64_t seconds) { return static_cast<std::int32_t>(time + seconds); }

// The root of the satellite's batch and configuration file names.
std::string batchRoot(std::string_view satelliteName, int programKind)
{
    return shortPassName(satelliteName, programKind == kMorvaneProgram ? kMorvaneRootLength : kPassNameLength);
}

bool validIndex(int index, int count) { return index >= 0 && index < count; }

// Writes the text with CR LF line ends and puts the file in place; false
// when it could not (the previous track.bat then stays).
bool finishBatch(platform::FileReplacement& file, const std::string& text)
{
    return file.write(platform::crlfText(text)) && file.commit();
}

// One track.bat in the making.
struct TrackWriter {
    HandOverContext& context;
    const PassList& list;
    std::int32_t now;
    int lead;  // seconds before AOS at which the next pass is started
    std::string text;

    const Config& config() const { return context.config; }

    // The pass after the current one, none for the last.
    const PassRecord* nextPass() const
    {
        return validIndex(list.currentPass, list.count()) ? list.nextAfter(list.currentPass) : nullptr;
    }
    std::int32_t nextStart() const
    {
        const PassRecord* next = nextPass();
        return next ? shifted(next->aos, -lead) : 0;
    }

    // The seven values that follow the letter on a satellite batch line and
    // on a Dravelon line: time of end, stop, injectI, maxPgCycles,
    // abortIdleSeconds, next start, dravelonTimeDelay.
    std::string passArguments(char letter, const std::string& timeOfEnd, std::int32_t stop,
                              std::int32_t nextStart) const
    {
        return console::formatLine("%c %s %ld %d %d %d %ld %d", letter, timeOfEnd.c_str(), static_cast<long>(stop),
                                   config().injectI, config().maxPgCycles, config().abortIdleSeconds,
                                   static_cast<long>(nextStart), config().dravelonTimeDelay);
    }
    std::string withRename(const std::string& arguments) const
    {
        return console::formatLine("%s %d\n", arguments.c_str(), config().renameXULtoOUT);
    }

    MaybeFatal saveExitInfo(const ExitInfoRecord& record)
    {
        std::string reason;
        if (writeExitInfo(record, &reason)) return std::nullopt;
        showError(context.host, context.style, "Error, could not open exitinfo.dat file to save morvane data",
                  console::kMessageWaitKey);
        return Fatal{withReason("exitinfo.dat file could not be opened for write.\n", reason)};
    }

    // "morvane <configuration> <first> <second> [arguments]", the
    // configuration and arguments from morvane.dir when it names the
    // satellite, else the default configuration file.
    std::string morvaneLine(const std::string& root, const std::string& numbers) const
    {
        std::optional<MorvaneDirEntry> entry = lookupMorvaneDir(root, context.suffix);
        if (entry) return "morvane " + entry->configName + " " + numbers + " " + entry->arguments + "\n";
        return "morvane " + suffixedName("mv" + root, context.suffix, ".cfg") + " " + numbers + "\n";
    }

    void addCleanUp(const std::string& root)
    {
        text += "call " + suffixedName("qvclean", context.suffix, ".bat ") + root;
    }

    MaybeFatal passStart(const PassRecord& pass, int programKind);
    MaybeFatal trackNow(const SatellitePriority& satellite);
    void idleTask(const PassRecord& idlePass);
};

// The pass has no abort time and may be cut short for the next pass, which
// overlaps it, is no more important, is worth running and the station
// gives a pass up for.
bool idleCase(const PassRecord& pass, const PassRecord* next, const Config& config)
{
    return !pass.hasAbort() && next && next->aos < pass.los && next->priority <= pass.priority && next->priority >= 1 &&
           next->maxElevation >= config.startElevationMin && config.abortWhenIdle != 0;
}

MaybeFatal TrackWriter::passStart(const PassRecord& pass, int programKind)
{
    std::string root = batchRoot(pass.name, programKind);
    std::string callText = "call " + suffixedName(root, context.suffix, ".bat");
    const PassRecord* next = nextPass();
    bool idle = idleCase(pass, next, config());
    std::int32_t end = pass.hasAbort() ? pass.abortTime : pass.los;
    std::int32_t stop = shifted(end, -config().beforeLOS);
    std::string timeOfEnd = colonTimeText(end);
    if (programKind == kOwnBatchProgram) {
        // No I form on this line: the satellite's batch file runs to LOS.
        text += callText + " " + passArguments(pass.hasAbort() ? 'A' : 'L', timeOfEnd, stop, nextStart()) +
                (pass.hasAbort() ? " \n" : "\n");
    } else if (programKind == kDravelonProgram) {
        char letter = pass.hasAbort() ? 'A' : idle ? 'I' : 'L';
        text +=
            callText + "\n" + "dravelon " + withRename(passArguments(letter, timeOfEnd, stop, nextStart())) + kPbLines;
    } else if (programKind == kMorvaneProgram) {
        ExitInfoRecord record;
        record.root = root;
        std::string numbers = "0 0";
        if (pass.hasAbort()) {
            record.abortPoint = shifted(pass.abortTime, -lead);
            numbers = console::formatLine("%ld 0", static_cast<long>(shifted(record.abortPoint, -now)));
        } else if (idle) {
            record.handoverPoint = shifted(next->aos, -lead);
            numbers = console::formatLine("0 %d", config().abortIdleSeconds);
        }
        if (MaybeFatal fatal = saveExitInfo(record)) return fatal;
        text += callText + "\n" + morvaneLine(root, numbers);
    }
    addCleanUp(root);
    return std::nullopt;
}

MaybeFatal TrackWriter::trackNow(const SatellitePriority& satellite)
{
    int programKind = satellite.programKind;
    std::string root = batchRoot(satellite.satName, programKind);
    std::string arguments = withRename(passArguments('N', "00:00:00", shifted(now, kTrackNowSeconds), nextStart()));
    text += "call " + suffixedName(root, context.suffix, ".bat") + " " + arguments;
    if (programKind == kDravelonProgram) {
        text += "dravelon " + arguments + kPbLines;
    } else if (programKind == kMorvaneProgram) {
        ExitInfoRecord record;
        record.root = root;
        if (MaybeFatal fatal = saveExitInfo(record)) return fatal;
        text += morvaneLine(root, "0 0");
    }
    addCleanUp(root);
    return std::nullopt;
}

// The run time of the idle task as "+HH:MM:SS" (hours may take more digits).
std::string runTimeText(std::int32_t seconds)
{
    std::int32_t hours = seconds / 3600;
    std::int32_t rest = seconds - hours * 3600;
    std::string runTime = console::formatLine("+%2ld:%2ld:%2ld", static_cast<long>(hours), static_cast<long>(rest / 60),
                                              static_cast<long>(rest % 60));
    console::zeroFill(runTime);
    return runTime;
}

void TrackWriter::idleTask(const PassRecord& idlePass)
{
    std::int32_t taskEnd = shifted(idlePass.aos, -lead);
    std::int32_t timeLeft = shifted(taskEnd, -now);
    if (timeLeft <= kShortestIdleTask) {
        text += console::formatLine("@Echo Idle task not run, only %ld seconds until task end.\n",
                                    static_cast<long>(timeLeft));
        return;
    }
    DailyBatchSettings daily = dailyBatchSettings(config(), lead, context.suffix);
    std::int32_t untilDaily = checkDailyBatch(daily, idlePass, now, context.daily, context.runChild);
    std::string callText = context.suffix ? suffixedName("call idltask", context.suffix, ".bat") : "call idletsk.bat";
    if (untilDaily > 0 && untilDaily < timeLeft) {
        std::int32_t dailyTime = shifted(now, untilDaily);
        text += console::formatLine("%s %s %s %ld %s\n", callText.c_str(),
                                    runTimeText(untilDaily + kDailyBatchOverrun).c_str(),
                                    colonTimeText(dailyTime).c_str(), static_cast<long>(dailyTime), "daily_batch_file");
    } else {
        text += console::formatLine("%s %s %s %ld %s\n", callText.c_str(), runTimeText(timeLeft).c_str(),
                                    colonTimeText(taskEnd).c_str(), static_cast<long>(timeLeft), idlePass.name.c_str());
    }
}

Fatal cannotWriteTrackBatch(HandOverContext& context, std::string_view reason)
{
    showError(context.host, context.style, "Error, could not open track.bat for write!", console::kMessageWaitKey);
    return Fatal{withReason("track.bat file could not be opened for write.\n", reason)};
}

bool requestIsValid(const PassList& list, const PriorityTable& table, const TrackBatchRequest& request)
{
    switch (request.kind) {
    case LoopExit::passStart: return validIndex(list.currentPass, list.count());
    case LoopExit::trackNow: return validIndex(request.priorityIndex, table.count());
    case LoopExit::idleTask: return validIndex(request.idlePass, list.count());
    default: return true;
    }
}

}  // namespace

OrFatal<TrackBatchResult> writeTrackBatch(HandOverContext& context, const PassList& list, const PriorityTable& table,
                                          const TrackBatchRequest& request)
{
    if (!requestIsValid(list, table, request)) return TrackBatchResult::badRequest;
    TrackWriter writer{context, list, context.host.clock.now(), request.lead, {}};
    // Opened first: when it cannot be, nothing of the hand-over is written.
    // The previous track.bat stays until the new one is whole.
    platform::FileReplacement file(kTrackBatchFileName);
    if (!file.opened()) return cannotWriteTrackBatch(context, file.failure());

    MaybeFatal failed;
    const SatellitePriority* satellite = nullptr;
    if (validIndex(request.priorityIndex, table.count())) satellite = &table.at(request.priorityIndex);
    switch (request.kind) {
    case LoopExit::passStart:
        failed = writer.passStart(list.at(list.currentPass), satellite ? satellite->programKind : -1);
        break;
    case LoopExit::trackNow: failed = writer.trackNow(*satellite); break;
    case LoopExit::idleTask: writer.idleTask(list.at(request.idlePass)); break;
    default: writer.text = kExitText; break;
    }
    if (failed) return std::move(*failed);
    if (!finishBatch(file, writer.text)) return cannotWriteTrackBatch(context, file.failure());
    return TrackBatchResult::written;
}

namespace {

bool writePauseBatch(const char* text) { return platform::replaceFile(kTrackBatchFileName, platform::crlfText(text)); }

}  // namespace

bool writeExitBatch() { return writePauseBatch(kExitText); }

bool writeOutOfPassesBatch() { return writePauseBatch(kOutOfPassesText); }

bool leaveFatalPause() { return writeExitBatch() || platform::removeStationFile(kTrackBatchFileName); }

}  // namespace quorvel::scheduler
