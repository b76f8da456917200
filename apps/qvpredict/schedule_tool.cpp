// The schedule command; see schedule_tool.h.
#include "qvpredict/schedule_tool.h"

#include <cstdlib>

#include "host/host.h"
#include "host/null_host.h"
#include "platform/scratch_station.h"
#include "platform/system_clock.h"
#include "qvpredict/predict_tool.h"
#include "scheduler/pass_generation.h"
#include "scheduler/schedule_startup.h"
#include "scheduler/startup_config.h"
#include "station/config.h"
#include "station/pass_file.h"
#include "station/priority_file.h"
#include "textmode/screen.h"

namespace quorvel::orbit {

namespace {

using scheduler::PassRecord;

// The limit also keeps the later narrowing of the hours to 16 bits lossless, as 10000 is below
// 32767.
constexpr int kMostHours = 10000;  // far beyond what a pass list of 400 holds; kepSearchHours is 16-bit

struct ScheduleRequest {
    std::string stationFolder;
    // runSchedule puts the program clock's time here before the arguments are read, and
    // readRequest overwrites it only when START is given.
    std::int32_t start = 0;
    int hours = 0;  // 0: the station's kepSearchHours
    bool table = false;
};

// The error text of a wrong use, else "" with the request filled.
std::string readRequest(std::vector<std::string> args, ScheduleRequest& request)
{
    PredictOptions options;
    if (std::string wrong = takeOptions(args, options); !wrong.empty()) return wrong;
    request.table = options.table;
    // The count includes the word schedule itself, so 2 to 4 words mean a folder, then optionally
    // START, then HOURS. HOURS cannot be given without START.
    if (args.size() < 2 || args.size() > 4) return "wrong number of arguments for schedule";
    request.stationFolder = args[1];
    if (args.size() > 2 && !parseInstant(args[2], request.start))
        return "bad time " + args[2] + " (calendar seconds or YYYY-MM-DDTHH:MM:SSZ)";
    if (args.size() > 3) {
        char* end = nullptr;
        long hours = std::strtol(args[3].c_str(), &end, 10);
        // The whole word must be a number, so "24h" is refused. A value too large for long comes
        // back from strtol as its limit, which the upper bound then catches.
        if (end == args[3].c_str() || *end != '\0' || hours < 1 || hours > kMostHours)
            return "bad hours " + args[3] + " (a whole number from 1 to " + std::to_string(kMostHours) + ")";
        request.hours = static_cast<int>(hours);
    }
    return "";
}

// The pass file and the copies its save leaves: a dry run starts without them.
std::vector<std::string> passFileNames()
{
    std::string root = scheduler::passFileRoot(0);
    return {root + ".txt", root + ".bak", root + ".tmp"};
}

// Quorvel's start-up on the current folder with the clock standing at
// start: nothing but the schedule's part of it, on a screen nobody sees.
// The list, or the fatal message the start-up ended with.
bool generateSchedule(const ScheduleRequest& request, scheduler::PassList& list, std::string& failure)
{
    platform::Screen screen;
    platform::NoKeyboard keyboard;
    platform::StoppedClock clock(request.start);
    platform::SilentSpeaker speaker;
    platform::NoCommands commands;
    platform::Host host{screen, keyboard, clock, speaker, commands};
    scheduler::StartupSettings settings;
    // The settings are looked for in the current folder, so the caller must have entered the
    // scratch copy first. The message names the folder the user typed, not the copy.
    if (scheduler::loadStartupSettings(host, false, 0, settings) != scheduler::kConfigRead) {
        failure = "no quorvel.cfg in " + request.stationFolder;
        return false;
    }
    scheduler::Config& config = settings.config;
    // This must come before generationSettings and loadScheduleAtStart take the configuration, or
    // the requested hours would not reach them.
    if (request.hours > 0) config.kepSearchHours = static_cast<std::int16_t>(request.hours);
    console::ConsoleStyle style = scheduler::consoleStyle(config, false);
    KepTable keps;
    scheduler::Generation generation{host, style, keps, scheduler::generationSettings(config, 0, style.soundMuted)};
    scheduler::GenerationAtStart atStart(generation);
    scheduler::ScheduleAtStart schedule;
    if (scheduler::MaybeFatal fatal = scheduler::loadScheduleAtStart(host, style, config, 0, atStart, schedule)) {
        failure = fatal->message;
        return false;
    }
    // list is filled only on success; after a failure the caller's list is left as it was.
    list = std::move(schedule.list);
    return true;
}

// The fatal message on one line: its line ends become blanks.
std::string oneLine(std::string text)
{
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            // A run of line ends gives a single blank, and leading ones give none: "\r\nNo
            // file\r\n\r\nStop\r\n" becomes "No file Stop" once the trailing blank is removed.
            if (!line.empty() && line.back() != ' ') line.push_back(' ');
        } else {
            line.push_back(c);
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string scheduleHeading()
{
    std::string heading = kPassTableHeading;
    // Only the first heading line grows; the units line below it keeps its columns.
    heading.insert(heading.find('\n'), " satellite priority abort UTC");
    return heading;
}

// In the plain form an absent abort time is -1, so the number of fields stays the same; the table
// shows "-" instead. The table row borrows passTableRow by copying four values into a FoundPass,
// so both commands share the same first columns.
void printPass(const PassRecord& pass, bool asTable, std::FILE* out)
{
    if (!asTable) {
        std::fprintf(out, "%d %d %d %d %s %d %d\n", pass.aos, pass.los, pass.maxTime, pass.maxElevation,
                     pass.name.c_str(), pass.priority, pass.hasAbort() ? pass.abortTime : -1);
        return;
    }
    FoundPass found{pass.aos, pass.los, pass.maxTime, pass.maxElevation};
    std::string abort = pass.hasAbort() ? dateTime(pass.abortTime, false) : "-";
    std::fprintf(out, "%s %9s %8d %s\n", passTableRow(found).c_str(), pass.name.c_str(), pass.priority, abort.c_str());
}

}  // namespace

// Works on a copy, so the options are still in args when readRequest takes them again. "--table
// schedule DIR" is recognised, while a wrong option gives false and the command line goes on to
// runPredict, which reports it.
bool namesSchedule(const std::vector<std::string>& args)
{
    std::vector<std::string> words = args;
    PredictOptions options;
    return takeOptions(words, options).empty() && !words.empty() && words[0] == "schedule";
}

int runSchedule(std::vector<std::string> args, std::FILE* out, std::FILE* err)
{
    ScheduleRequest request;
    platform::SystemClock programClock;
    request.start = programClock.now();
    // A wrong use ends here with exit code 2, before the station folder is touched.
    if (std::string wrong = readRequest(std::move(args), request); !wrong.empty())
        return platform::wrongUse(kPredictAbout, wrong, err);
    // Checked in the station's own folder: its copy holds plain files alone.
    std::string failure = scheduler::unreadableSettings({scheduler::configFileName(0), scheduler::priorityFileName(0)},
                                                        request.stationFolder);
    if (!failure.empty()) {
        fail(err, failure);
        return 1;
    }
    platform::ScratchStation scratch(request.stationFolder, passFileNames());
    scheduler::PassList list;
    // Each step runs only if failure is still empty, so the first error is the one reported:
    // making the copy, entering it, then generating. The last text covers a start-up that failed
    // with an empty message.
    failure = scratch.failure();
    if (failure.empty() && !scratch.enter()) failure = scratch.failure();
    if (failure.empty() && !generateSchedule(request, list, failure) && failure.empty())
        failure = "no passes generated";
    if (!failure.empty()) {
        fail(err, oneLine(failure));
        return 1;
    }
    if (request.table) std::fputs(scheduleHeading().c_str(), out);
    // Printing waits until generation has succeeded, so a failed run leaves nothing on out. An
    // empty list is no failure: it prints no pass lines and returns 0.
    for (const PassRecord& pass : list.passes) printPass(pass, request.table, out);
    return 0;
}

}  // namespace quorvel::orbit
