// What qvstatus serves: the status document's text and the page, built at
// most once per second of the program clock, from the station's files as
// read when they last changed, the drivers, the disk and the loop's log.
// Safe to call from several threads: one builds at a time, the others wait
// for it and share the result.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include "host/clock.h"

#include "host/drivers.h"
#include "status/station_extras.h"
#include "status/station_snapshot.h"

namespace quorvel::status {

struct ServiceSetup {
    std::string folder;      // the station folder, as the operator named it
    std::string hostFolder;  // the same, for the file system's questions
    char suffix = 0;
    std::optional<std::string> loopLogPath;  // the station loop's log file, when it writes one
};

class StatusService {
public:
    StatusService(platform::Clock& clock, platform::Drivers& drivers, ServiceSetup setup);

    std::string documentText();
    std::string pageText();

private:
    void update();  // with mutex_ held

    platform::Clock& clock_;
    platform::Drivers& drivers_;
    ServiceSetup setup_;
    StationReader reader_;
    std::optional<LoopLogTail> loopLog_;
    std::mutex mutex_;
    std::optional<std::int32_t> builtAt_;  // the second the texts below belong to
    std::string document_, page_;
    bool pageBuilt_ = false;
    nlohmann::json built_;
};

}  // namespace quorvel::status
