// The single-key commands of the main screen: one table from key code to
// command, and handleKey, which the main loop calls for every key. Each
// command returns what it leaves to be redrawn and, for j, s and x, why the
// loop is to be left. Child programs (editor, shell, user commands, the
// alarm program) run through the child runner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scheduler/child_runner.h"
#include "scheduler/station.h"

namespace quorvel::scheduler {

// What the commands ask of the program's larger modules (the search, the
// path listing, the satellite window). The program's own is ProgramParts;
// the command tests put a fake in its place.
class CommandParts {
public:
    virtual ~CommandParts() = default;
    // Pass generation for menu choice 1 (append) or 2 (the list was emptied
    // just before); a Fatal when the pass file could not be written.
    virtual MaybeFatal generatePasses(Station& station, int choice) = 0;
    // The az/el listing of one pass (index) with the step in seconds, on the
    // printer or on the screen.
    virtual void listPassPath(Station& station, int passIndex, int stepSeconds, bool toPrinter) = 0;
    // The abort-time rule over [first, end) with that lookahead; reset
    // clears every abort time first. Returns the number set.
    virtual int assignAbortTimes(PassList& list, const PriorityTable& table, int first, int end, int lookahead,
                                 int abortMin, int abortElevationMin, bool reset) = 0;
    virtual void refreshSatelliteWindow(Station& station) = 0;  // its content, when it is shown
};

struct CommandContext {
    Station& station;
    ChildRunner& runner;
    CommandParts& parts;
};

// What a command leaves to be redrawn.
enum Redraw : unsigned {
    kRedrawNothing = 0,
    kRedrawPassWindow = 1,
    kRedrawCommandPage = 2,
    kRedrawMainScreen = 4,  // everything, cleared first
};

struct CommandResult {
    LoopExit exit = LoopExit::none;
    unsigned redraw = kRedrawNothing;
    MaybeFatal fatal;  // the program ends through the fatal-error exit (after the box)
};

using CommandHandler = CommandResult (*)(CommandContext&, int key);

struct KeyCommand {
    int key;                // code after lower-casing
    std::string_view what;  // what the command does, as the key table names it
    CommandHandler handler;
};

// Codes below 256 act in either case: capital letters become small ones.
int commandKey(int key);
// The table entry of a key (either case), or nullptr for a key no command uses.
const KeyCommand* findKeyCommand(int key);

// Runs the command of the key and redraws what it changed. Returns
// LoopExit::none, the exit of j (idleTask), s (trackNow, with
// station.chosenSatellite) and x (exitProgram), or the Fatal that ends the
// program.
OrFatal<LoopExit> handleKey(CommandContext& context, int key);

// The whole main screen, cleared first when asked.
void redrawWholeScreen(CommandContext& context, bool clearFirst);

}  // namespace quorvel::scheduler
