// The schedule's start-up; see schedule_startup.h.
#include "scheduler/schedule_startup.h"

#include "console/notices.h"
#include "screens/pass_window.h"
#include "station/pass_file.h"
#include "station/run_record.h"

namespace quorvel::scheduler {

namespace {

// Only shows the box and hands back the Fatal; the program is ended further up, so a caller must
// return this value at once.
Fatal noPasses(platform::Host& host, const console::ConsoleStyle& style)
{
    showError(host, style,
              "Error, PASS.TXT file is empty, kep file may be missing,\r\n"
              "KepSearchHours may be too small,\r\n"
              "or priority file may missing or empty",
              console::kMessageTimed);
    return Fatal{
        "\r\nSort file failure:\r\n"
        "  Check kepFileName for accuracy,\r\n"
        "  KepSearchHours may be too small to find a satellite pass,\r\n"
        "  Priority file may missing or empty."};
}

// Fills schedule.priorities and is given schedule.list as well, so it has to be called again once
// the list has changed. A result of 0 is taken below as no priority file.
int readPriorities(platform::Host& host, const console::ConsoleStyle& style, const Config& config, char suffix,
                   ScheduleAtStart& schedule)
{
    return loadPriorityFile(host, style, schedule.priorities, schedule.list, config.displaySatelliteCaps,
                            config.maximumRuns, suffix);
}

}  // namespace

MaybeFatal loadScheduleAtStart(platform::Host& host, console::ConsoleStyle& style, const Config& config, char suffix,
                               StartUpGeneration& generation, ScheduleAtStart& schedule)
{
    std::int32_t now = host.clock.now();
    schedule.lastRunText = buildLastRunText();
    loadConsoleState(schedule.consoleState);
    // The style belongs to the caller, so the restored mute setting also holds for boxes shown
    // after this function returns.
    style.soundMuted = schedule.consoleState.soundMuted != 0;

    PassList& list = schedule.list;
    loadPassFile(host, style, list, now, kMaxPasses, suffix);
    // Strictly fewer: with the default threshold of 50, 49 loaded passes start a generation and 50
    // do not.
    if (list.count() < config.sortGenThreshold) {
        // A list read without the header takes its satellites' priorities
        // already here: with the placeholder priority 1 the abort times
        // worked out during generation could cut a loaded pass short for a
        // less important one, and nothing later takes such an abort back.
        readPriorities(host, style, config, suffix, schedule);
        if (MaybeFatal fatal = generation.generatePasses(list, schedule.priorities)) return fatal;
        // The clock is read anew because time passes during a generation, and the save and reload
        // below work from this value.
        now = host.clock.now();
    }
    // Reached with an empty list when generation added nothing, or when a threshold of 0 or less
    // kept it from running.
    if (list.count() == 0) return noPasses(host, style);

    if (readPriorities(host, style, config, suffix, schedule) == 0) {
        showError(host, style,
                  "Quorvel priority file not found, all priorities will be equal\r\n\r\n"
                  "    Abort times previously set will not be modified",
                  console::kMessageTimed);
        console::clearScreen(host, style.backgroundColor);
    }

    // The abort times must be in the list before the save, because the reload fills the list from
    // the file just written. The flag is then set here and not left to the reload, and the count
    // is tested again since the list has been refilled.
    if (!list.hasHeader) {
        generation.assignAbortTimes(list, schedule.priorities);
        if (MaybeFatal fatal = savePassFile(host, style, list, now, suffix)) return fatal;
        loadPassFile(host, style, list, now, kMaxPasses, suffix);
        list.hasHeader = true;
        if (list.count() == 0) return noPasses(host, style);
    }
    return std::nullopt;
}

}  // namespace quorvel::scheduler
