// The same bytes as every state file Quorvel keeps between runs
// (quorvel.dat, quorvel1.dat, quorvel2.dat, quorvel3.dat, QUORVEL4.DAT,
// exitinfo.dat), each read by its own reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "console/clock_upkeep.h"
#include "platform/files.h"
#include "scheduler/daily_batch.h"
#include "station/console_state.h"
#include "station/exit_info.h"
#include "station/run_record.h"
#include "station/window_state.h"
#include "support/fuzz_support.h"

using namespace quorvel;

namespace {

void readClockAdjustFile()
{
    std::FILE* file = platform::openFile("QUORVEL4.DAT", "rb");
    if (!file) return;
    console::ClockAdjustRecord record;
    console::readClockAdjustRecord(file, record);
    std::fclose(file);
}

// The table is given one named set and a current file name before the load, so the loader has
// something to compare the saved state with. The staleness check comes last because it asks about
// the table as the load left it.
void readWindowState()
{
    orbit::KepTable table;
    table.sets[0].name = "ao-91";
    table.count = 1;
    table.currentKepFile = "orbs280n.ele";
    orbit::EventTimes times{};
    std::int16_t firstRow = 0, sortFlag = 0;
    orbit::loadWindowState(table, times, firstRow, sortFlag);
    orbit::windowStateStale(table);
}

// The next pass is put a day (86400 s) after the fuzzing instant. The lambda takes the place of
// whatever would run the batch: it returns 0 and starts nothing, so no input can launch a command
// from here.
void readDailyBatchTime()
{
    scheduler::DailyBatchSettings settings{"03:00", 60, 30, 0};
    scheduler::PassRecord next;
    next.aos = fuzzing::kFuzzNow + 86400;
    scheduler::DailyBatchState state;
    scheduler::checkDailyBatch(settings, next, fuzzing::kFuzzNow, state, [](std::string_view) { return 0; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit(true);  // a reader's missing file must not be the last input's
    // One input is written under all six names, so each reader meets bytes shaped for the other
    // formats too. All the files exist before the first reader runs.
    for (const char* name : {scheduler::kRunRecordFileName, scheduler::kDailyBatchFileName, "quorvel2.dat",
                             scheduler::kConsoleStateFileName, "QUORVEL4.DAT", scheduler::kExitInfoFileName})
        fuzzing::writeScratchFile(name, data, size);
    scheduler::RunRecord record;
    scheduler::readRunRecord(record);
    scheduler::buildLastRunText();
    readDailyBatchTime();
    readWindowState();
    scheduler::ConsoleState console;
    scheduler::loadConsoleState(console);
    readClockAdjustFile();
    scheduler::ExitInfoRecord exitInfo;
    scheduler::readExitInfo(exitInfo);
    return 0;
}
