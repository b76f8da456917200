// The station's files, read when they change; see station_snapshot.h.
#include "status/station_snapshot.h"

#include <algorithm>

#include "platform/files.h"
#include "station/kep_loader.h"
#include "station/kep_order.h"
#include "station/pass_file.h"
#include "station/pass_log.h"
#include "status/station_extras.h"

namespace quorvel::status {

namespace {

constexpr std::size_t kPassLogTailBytes = 4096;
constexpr std::size_t kLargestPassFile = 1 << 20;

std::string passFileName(char suffix) { return scheduler::passFileRoot(suffix) + ".txt"; }

// The pass lines the file holds, whether their passes are still to come or not.
int passLinesIn(const std::string& dosName)
{
    std::optional<std::string> bytes = platform::readHostFile(platform::hostPath(dosName), kLargestPassFile);
    if (!bytes) return 0;
    int count = 0;
    std::size_t start = 0;
    while (start < bytes->size()) {
        std::size_t end = std::min(bytes->find('\n', start), bytes->size());
        std::string_view line(bytes->data() + start, end - start);
        // DOS line ends leave a CR before the newline, which is not part of the pass line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (scheduler::parsePassLine(line, false)) ++count;
        start = end + 1;
    }
    return count;
}

// Missing is decided before garbled, so callers may pass any value for usable when the file does
// not exist.
StationFile fileState(const std::string& name, bool exists, bool usable, const std::string& garbled)
{
    if (!exists) return {name, FileState::Missing, "missing"};
    if (!usable) return {name, FileState::Garbled, garbled};
    return {name, FileState::Read, ""};
}

}  // namespace

StationReader::StationReader(char suffix) : suffix_(suffix) {}

// Also records the new stamp, so a second call for the same unchanged file answers false. Whoever
// gets true must see to the reading, or the change is lost. A name seen for the first time counts
// as changed, which makes the first refresh read everything.
bool StationReader::changed(const std::string& dosName)
{
    platform::HostFileChange now = platform::hostFileChange(platform::hostPath(dosName));
    auto [entry, added] = seen_.try_emplace(dosName, now);
    if (added) return true;
    if (entry->second == now) return false;
    entry->second = now;
    return true;
}

// Configuration, passes, priorities and elements form one group, read again together because they
// depend on each other; the run record and pass log are read on their own.
bool StationReader::refresh(std::int32_t now)
{
    // Every file is looked at each time: || would skip the rest after the first change.
    bool schedule = changed(scheduler::configFileName(suffix_));
    schedule |= changed(scheduler::priorityFileName(suffix_));
    schedule |= changed(passFileName(suffix_));
    schedule |= changed(std::string(orbit::kKepOrderFile));
    // Picks the element file without loading it, using the configuration of the last read. If the
    // configuration itself has changed, readSchedule picks again with the new name.
    orbit::KepTable probe;
    orbit::pickElementFile(probe, snapshot_.config.kepFileName);
    // A pattern can start to match another file while the one in use stays unchanged; comparing
    // names catches that, which stamps alone would miss.
    schedule |= probe.currentKepFile != elementFile_;
    if (!probe.currentKepFile.empty()) schedule |= changed(probe.currentKepFile);
    bool runs = changed(scheduler::kRunRecordFileName);
    bool log = changed(scheduler::passLogFileName(suffix_));
    if (schedule) readSchedule(now);
    if (runs) readRunRecord();
    if (log) readPassLog();
    bool any = schedule || runs || log;
    // Grows by one per refresh that read something, however many files that was.
    if (any) ++snapshot_.reads;
    return any;
}

// The order counts: the configuration supplies the settings for the later readers, and the
// priority reader is handed the passes just loaded.
void StationReader::readSchedule(std::int32_t now)
{
    // The readers get their time through host_, so its stopped clock must be set to the program
    // clock before they run.
    clock_.seconds = now;
    StationSnapshot& s = snapshot_;
    s.files.clear();
    // Starts from a fresh object, as do the other parts below, so nothing from the previous read
    // survives in a file that is now shorter or gone.
    s.config = scheduler::Config{};
    std::string configName = scheduler::configFileName(suffix_);
    bool configRead = scheduler::readConfig(host_, true, suffix_, s.config) == scheduler::kConfigRead;
    s.files.push_back(fileState(configName, configRead, true, ""));
    console::ConsoleStyle style = scheduler::consoleStyle(s.config, true);

    s.passes = scheduler::PassList{};
    std::string passName = passFileName(suffix_);
    scheduler::loadPassFile(host_, style, s.passes, now, scheduler::kMaxPasses, suffix_);
    bool passFile = platform::fileExists(passName);
    // The lines are counted in the file and not in s.passes, because loading depends on now: a
    // file with only past passes is still a good file. A missing file skips the count.
    s.files.push_back(fileState(passName, passFile, !passFile || passLinesIn(passName) > 0, "holds no pass lines"));

    s.priorities = scheduler::PriorityTable{};
    std::string priorityName = scheduler::priorityFileName(suffix_);
    scheduler::loadPriorityFile(host_, style, s.priorities, s.passes, s.config.displaySatelliteCaps,
                                s.config.maximumRuns, suffix_);
    s.files.push_back(
        fileState(priorityName, platform::fileExists(priorityName), s.priorities.count() > 0, "names no satellite"));

    s.keps = orbit::KepTable{};
    orbit::KepSettings kep{s.config.kepFileName, s.config.twoLineKeps, s.config.displaySatelliteCaps};
    orbit::loadKepSets(s.keps, kep, true);
    // Kept for refresh to compare with its next probe; empty when no file matched.
    elementFile_ = s.keps.currentKepFile;
    if (elementFile_.empty())
        s.files.push_back({s.config.kepFileName, FileState::Missing, "no element file matches it"});
    else
        s.files.push_back(fileState(elementFile_, true, s.keps.count > 0, "holds no element sets"));
    // The pattern may have chosen another file: watch the one read.
    if (!elementFile_.empty()) seen_[elementFile_] = platform::hostFileChange(platform::hostPath(elementFile_));
}

void StationReader::readRunRecord()
{
    scheduler::RunRecord record;
    // Cleared first, so a failed read leaves no record and passEntry then counts no runs.
    snapshot_.runRecord.reset();
    if (scheduler::readRunRecord(record)) snapshot_.runRecord = record;
}

void StationReader::readPassLog()
{
    std::optional<std::string> tail =
        platform::readHostFileTail(platform::hostPath(scheduler::passLogFileName(suffix_)), kPassLogTailBytes);
    // An unreadable log gives an empty list, not the lines of the last read.
    snapshot_.passLog = tail ? lastLines(*tail, kPassLogLines) : std::vector<std::string>{};
}

}  // namespace quorvel::status
