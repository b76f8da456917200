// The station folder as the status page shows it: the configuration, the
// priority file, the schedule, the element sets, the run record and the
// pass log, each read through the station's own readers (which never write)
// and read again only when one of its files changed. A file that is missing
// or holds nothing usable is named with what is wrong; reading goes on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/null_host.h"
#include "orbit/kep_set.h"
#include "platform/host_files.h"
#include "station/config.h"
#include "station/pass_list.h"
#include "station/priority_file.h"
#include "station/run_record.h"
#include "textmode/screen.h"

namespace quorvel::status {

enum class FileState { Read, Missing, Garbled };

struct StationFile {
    std::string name;  // as the station names it (a DOS name)
    FileState state = FileState::Missing;
    std::string note;  // what is wrong, for the page; empty when read
};

inline constexpr std::size_t kPassLogLines = 10;

struct StationSnapshot {
    scheduler::Config config;
    scheduler::PriorityTable priorities;
    scheduler::PassList passes;  // as loaded at the last read: passes whose LOS has since gone stay in it
    orbit::KepTable keps;
    std::optional<scheduler::RunRecord> runRecord;
    std::vector<std::string> passLog;  // its last lines, oldest first
    std::vector<StationFile> files;    // configuration, priorities, passes, element file
    std::uint64_t reads = 0;           // grows with every read of anything
};

class StationReader {
public:
    explicit StationReader(char suffix = 0);
    // Reads again whatever changed since the last call (everything the first
    // time); now is the program clock, which decides the passes kept. True
    // when anything was read.
    bool refresh(std::int32_t now);
    const StationSnapshot& snapshot() const { return snapshot_; }

private:
    bool changed(const std::string& dosName);
    void readSchedule(std::int32_t now);
    void readRunRecord();
    void readPassLog();

    char suffix_;
    StationSnapshot snapshot_;
    std::map<std::string, platform::HostFileChange> seen_;
    std::string elementFile_;  // the file the pattern chose at the last read
    // The readers draw their boxes on a screen nobody sees; no key comes
    // and no wait takes time.
    platform::Screen screen_;
    platform::NoKeyboard keyboard_;
    platform::StoppedClock clock_{0};
    platform::SilentSpeaker speaker_;
    platform::NoCommands commands_;
    platform::Host host_{screen_, keyboard_, clock_, speaker_, commands_};
};

}  // namespace quorvel::status
