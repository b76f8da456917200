// The served texts; see status_service.h.
#include "status/status_service.h"

#include "status/status_document.h"
#include "status/status_page.h"

namespace quorvel::status {

// Serves the JSON text and the HTML page from one build per clock second. Both public calls take
// the mutex and then call update, which must not lock it again. The page is drawn only when asked
// for, from the same built_ as the text, and kept until the next build. reader_ reads
// setup_.suffix, so setup_ must stay declared before it.
StatusService::StatusService(platform::Clock& clock, platform::Drivers& drivers, ServiceSetup setup)
    : clock_(clock), drivers_(drivers), setup_(std::move(setup)), reader_(setup_.suffix)
{
    if (setup_.loopLogPath) loopLog_.emplace(*setup_.loopLogPath);
}

void StatusService::update()
{
    std::int32_t now = clock_.now();
    // Only an equal second reuses the build, so a clock set back also causes a new one.
    if (builtAt_ == now) return;
    builtAt_ = now;
    reader_.refresh(now);
    const StationSnapshot& station = reader_.snapshot();
    StatusInputs inputs;
    inputs.now = now;
    inputs.folder = setup_.folder;
    inputs.station = &station;
    inputs.drivers = readDrivers(drivers_, station.config.rotorInterrupt, station.config.rotorStop, station.keps);
    inputs.disk = readDiskState(setup_.hostFolder);
    if (loopLog_) {
        const std::vector<std::string>& lines = loopLog_->lines();
        inputs.loopLog = LoopLogView{loopLog_->path(), loopLog_->readable(), lines};
    }
    built_ = statusDocument(inputs);
    document_ = built_.dump();
    pageBuilt_ = false;
}

std::string StatusService::documentText()
{
    std::lock_guard<std::mutex> hold(mutex_);
    update();
    return document_;
}

std::string StatusService::pageText()
{
    std::lock_guard<std::mutex> hold(mutex_);
    update();
    if (!pageBuilt_) {
        page_ = statusPage(built_);
        pageBuilt_ = true;
    }
    return page_;
}

}  // namespace quorvel::status
