// The key table and the commands; see key_commands.h.
#include "scheduler/key_commands.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "console/notices.h"
#include "console/toolkit.h"
#include "host/keyboard.h"
#include "messages/composer.h"
#include "orbit/kep_set.h"
#include "scheduler/alarm.h"
#include "scheduler/command_page.h"
#include "scheduler/driver_side.h"
#include "scheduler/pass_generation.h"
#include "scheduler/serial_commands.h"
#include "screens/pass_window.h"
#include "station/config.h"
#include "station/pass_file.h"
#include "station/pass_timing.h"
#include "station/priority_file.h"

namespace quorvel::scheduler {

namespace key = platform::key;

namespace {

// textEntry holds its length in one byte; the whole prompt of the step
// question needs more than the 44 that a length of 300 would leave.
constexpr int kLongEntryLength = 255;
constexpr int kPrinterEntryLength = 80;
constexpr int kDefaultPathStep = 60;  // seconds
// One hex digit reaches from 1 to 15, with 0 kept for going back, so trackNow accepts the first
// fifteen satellites at most.
constexpr int kHexChoices = 15;       // the single hex digit of command s

CommandResult done(unsigned redraw = kRedrawNothing) { return {LoopExit::none, redraw, std::nullopt}; }
// Its redraw value plays no part: handleKey hands the Fatal back before it looks at the redraw
// bits.
CommandResult fatal(std::string message) { return {LoopExit::none, kRedrawNothing, Fatal{std::move(message)}}; }

platform::Host& hostOf(CommandContext& context) { return context.station.host; }

void notice(CommandContext& context, std::string_view text, int mode)
{
    showNotice(hostOf(context), context.station.style, text, mode);
}

// A child program from the main screen, with the normal cursor while it runs.
void runChild(CommandContext& context, const std::string& command, std::string_view greeting = {})
{
    platform::Screen& screen = hostOf(context).screen;
    screen.setCursorVisible(true);
    runFromMainScreen(context.runner, command, greeting);
    screen.setCursorVisible(false);
}

void runEditor(CommandContext& context, const std::string& fileName)
{
    runChild(context, context.station.config.editor + " " + fileName);
}

// ---- pages and the pass window ----

CommandResult nextPage(CommandContext& context, int)
{
    // The second argument is a step: 1 goes forward, -1 back, and 0 draws the present page again,
    // as handleKey does. The page is drawn here, so no redraw is asked for.
    drawCommandPage(context.station, 1);
    return done();
}

CommandResult previousPage(CommandContext& context, int)
{
    drawCommandPage(context.station, -1);
    return done();
}

CommandResult scrollPassWindow(CommandContext& context, int key)
{
    PassList& list = context.station.list;
    int rows = context.station.config.passesToDisplay;
    // With 30 passes and 10 rows this is 20, and Page Down from 15 gives min(25, 20) = 20. With 6
    // passes it is -4, which the check after the switch raises to 0.
    int last = list.count() - rows;  // the lowest top row that still fills the window
    int& top = list.windowTop;
    switch (key) {
    case key::kHome: top = 0; break;
    case key::kEnd: top = last; break;
    case key::kPageUp: top -= rows; break;
    case key::kPageDown: top = std::min(top + rows, last); break;
    case key::kUp: top -= 1; break;
    // Down lands here, being the only other key the table binds to this handler.
    default: top = std::min(top + 1, last); break;
    }
    // Has to follow the switch: Up and Page Up can go below 0, and a list shorter than the window
    // makes last negative.
    top = std::max(top, 0);
    return done(kRedrawPassWindow);
}

CommandResult movePass(CommandContext& context, int key)
{
    Station& s = context.station;
    // Only + and - are bound to this handler, so whatever is not + means one pass back.
    movePassCursor(s.host, s.config, s.list, key == '+' ? 1 : -1, s.alarmDone, s.saver.showing());
    return done();
}

CommandResult killPass(CommandContext& context, int)
{
    Station& s = context.station;
    // An empty list has no record at currentPass, so it must be caught before the access below.
    if (s.list.count() == 0) return done();
    // The pass stays in the list with priority 0, so the numbering of the other passes does not
    // change. Setting listChanged makes editPassFile save the list before the editor opens, so the
    // kill is not lost there.
    s.list.at(s.list.currentPass).priority = 0;
    s.list.listChanged = true;
    movePassCursor(s.host, s.config, s.list, 1, s.alarmDone, s.saver.showing());
    return done(kRedrawPassWindow);
}

// ---- sound ----

CommandResult alarmTest(CommandContext& context, int)
{
    soundAlarm(context.station, context.runner);
    return done();
}

CommandResult toggleSound(CommandContext& context, int)
{
    context.station.style.soundMuted = !context.station.style.soundMuted;
    return done(kRedrawCommandPage);
}

// ---- child programs ----

// After the configuration was read again: the alarm may sound again for
// the current pass unless it is already inside its alarm window.
void rearmAlarm(Station& s)
{
    const PassRecord* pass = s.list.current();
    // Inside the window alarmDone is left as it is, so an alarm that has already sounded for this
    // pass does not sound a second time. With no current pass the test is skipped and the state is
    // simply reset.
    if (pass && isInAlarmWindow(s.host.clock.now(), *pass, s.config)) return;
    s.alarmDone = false;
    s.list.currentBlinks = false;
    if (!s.saver.showing()) drawPassWindow(s.host, s.config, s.list);
}

CommandResult editConfig(CommandContext& context, int)
{
    Station& s = context.station;
    runEditor(context, configFileName(s.suffix));
    // Remembered before readConfig overwrites the configuration, for the comparison and the
    // restoring further down.
    int swapType = s.config.swapType;
    readConfig(s.host, s.style.soundMuted, s.suffix, s.config);
    // The style, the saver and the child runner work with settings of their own taken from the
    // configuration, so each is brought up to date after the reading. rearmAlarm comes later
    // because it judges the alarm window by the new values.
    s.refreshStyle();
    s.configureSaver();
    takeConfigChanges(context.runner, s.config);
    rearmAlarm(s);
    s.list.listChanged = true;
    if (s.config.swapType != swapType) {
        notice(context, "swapType will not be changed until you quit Quorvel!", console::kMessageTimed);
        // The old value goes back into the configuration, so that code reading swapType during
        // this run keeps seeing the one in force.
        s.config.swapType = static_cast<std::int16_t>(swapType);
    }
    // The element sets stay in memory across the edit, so their names are brought to the case that
    // displaySatelliteCaps now asks for.
    orbit::recaseKepNames(s.keps, s.config.displaySatelliteCaps);
    return done(kRedrawMainScreen);
}

CommandResult shellToDos(CommandContext& context, int)
{
    const std::string& command = context.station.config.dosCommand;
    // An empty dosCommand opens an interactive shell, and only then is the hint about EXIT shown;
    // a configured command ends by itself.
    runChild(context, command, command.empty() ? "Type EXIT to return to Quorvel." : "");
    return done(kRedrawMainScreen);
}

CommandResult viewCommand(CommandContext& context, int)
{
    runChild(context, context.station.config.vCommand);
    return done(kRedrawMainScreen);
}

// F1 to F10 are 187 to 196, F11 and F12 261 and 262.
int userCommandNumber(int key) { return key >= key::kF11 ? key - key::kF11 + 11 : key - key::kF1 + 1; }

CommandResult userCommand(CommandContext& context, int key)
{
    const Config& c = context.station.config;
    // The number counts from 1 and the array from 0: F3 is key 189, which gives 3 and the entry at
    // index 2; F11 is key 261, which gives 11 and index 10.
    int number = userCommandNumber(key);
    // A key without a user command runs an empty text: an interactive command interpreter.
    std::string command = number <= c.userCommandCount ? c.userCommand[static_cast<std::size_t>(number - 1)] : "";
    runChild(context, command);
    return done(kRedrawMainScreen);
}

CommandResult editPassFile(CommandContext& context, int)
{
    Station& s = context.station;
    PassList& list = s.list;
    // Changes held only in memory are written first; otherwise the editor would open an older
    // file, and the reload after it would drop them. A failed save ends the command before the
    // editor starts.
    if (list.listChanged) {
        if (MaybeFatal failed = savePassFile(s.host, s.style, list, s.host.clock.now(), s.suffix))
            return fatal(failed->message);
    }
    notice(context, "Be careful where you type!", console::kMessageTimed);
    runEditor(context, passFileRoot(s.suffix) + ".txt");
    // Taken before the reload replaces the list, so that the cursor and the window can return to
    // where they were.
    int before = list.count(), current = list.currentPass, top = list.windowTop;
    int loaded = loadPassFile(s.host, s.style, list, s.host.clock.now(), kMaxPasses, s.suffix);
    // The edited file may be shorter: with the cursor at 12 and 10 passes loaded it becomes 9. The
    // inner max keeps the upper bound at 0 when nothing was loaded, because clamp needs a range
    // that is not reversed.
    list.currentPass = std::clamp(current, 0, std::max(0, loaded - 1));
    // Bounded by the cursor, so that the window never begins below the current pass.
    list.windowTop = std::clamp(top, 0, list.currentPass);
    // The program cannot go on without passes, so an empty result is passed up as fatal after the
    // operator has seen the message.
    if (loaded == 0) {
        showError(hostOf(context), context.station.style, "Could not load pass file, aborting", console::kMessageTimed);
        return fatal("\nSort file failure returning from editor\n");
    }
    if (loaded != before)
        notice(context,
               "Warning, a different number of passes have been loaded.\r\nCheck your current pass indicator to see "
               "that the desired\r\nsatellite is next!",
               console::kMessageWaitKey);
    // The list has just been read from the file, so there is nothing left to save.
    list.listChanged = false;
    s.host.screen.setCursorVisible(false);
    return done(kRedrawMainScreen);
}

CommandResult editPriorities(CommandContext& context, int)
{
    Station& s = context.station;
    PassList& list = s.list;
    runEditor(context, priorityFileName(s.suffix));
    // Read as for a pass file without header: every pass takes its satellite's priority.
    bool hasHeader = list.hasHeader;
    // Changed only for the one call below and put back right after it, since the flag describes
    // the pass file and not the priority file.
    list.hasHeader = false;
    int entries = loadPriorityFile(s.host, s.style, s.priorities, list, s.config.displaySatelliteCaps,
                                   s.config.maximumRuns, s.suffix);
    list.hasHeader = hasHeader;
    if (entries == 0) {
        notice(context,
               "Priority file not found, or is empty all priorities will be equal\r\n    If you wish to keep present "
               "abort times, press  Y ?",
               console::kMessageWaitKey);
        int answer = console::readKey(s.host);
        // Y leaves before abort times are assigned and before the list is marked as changed. Any
        // other key goes on with the assignment, as a file with entries does.
        if (answer == 'y' || answer == 'Y') {
            console::clearScreen(s.host, s.config.backgroundColor);
            return done(kRedrawMainScreen);
        }
    }
    // The range from 0 to count() covers the whole list, so passes already in it get abort times
    // from the priorities just read.
    context.parts.assignAbortTimes(list, s.priorities, 0, list.count(), s.priorities.count(), s.config.abortMin,
                                   s.config.abortElevationMin, true);
    list.listChanged = true;
    return done(kRedrawMainScreen);
}

// ---- generation menu ----

void closeAndRedraw(CommandContext& context)
{
    // The box is removed and the main screen drawn over what it covered, without clearing first.
    // listOnePass does this between its questions, so that each box opens on a complete screen.
    console::closeBox(hostOf(context), context.station.config.backgroundColor, 7);
    redrawWholeScreen(context, false);
}

void listOnePass(CommandContext& context)
{
    Station& s = context.station;
    platform::Host& host = s.host;
    closeAndRedraw(context);
    // The string carries the question in and the answer out, so it is filled again before each
    // entry.
    std::string answer = "Enter pass number to print,\r\nor enter 0 to abort.\r\nYour Entry? ";
    int number = console::enterNumber(host, s.style, answer);
    closeAndRedraw(context);
    // Passes are numbered from 1 for the operator and from 0 in the list. This drops 0 as well as
    // numbers past the end, so the access at number - 1 stays in range; an empty list rejects
    // every number.
    if (number < 1 || number > s.list.count()) return;
    const PassRecord& pass = s.list.at(number - 1);
    answer = console::formatLine(
        "Pass Az/El Data for %s:\r\nEnter number of seconds to step by [60 default].\r\n"
        "Your Entry? ",
        pass.name.c_str());
    int step = std::atoi(console::textEntry(host, s.style, answer, kLongEntryLength, 0).c_str());
    // atoi gives 0 for an empty answer or one that is not a number, so both end up at 60 seconds,
    // as does a negative step.
    if (step <= 0) step = kDefaultPathStep;
    closeAndRedraw(context);
    answer = "Enter 1 to output to printer, anthing else if just to CRT.\r\nYour Entry? ";
    int printer = std::atoi(console::textEntry(host, s.style, answer, kPrinterEntryLength, 0).c_str());
    // Anything but exactly 1 lists to the screen only.
    context.parts.listPassPath(s, number - 1, step, printer == 1);
}

CommandResult generationMenu(CommandContext& context, int)
{
    Station& s = context.station;
    int choice = askGenerationChoice(s.host, s.style);
    if (choice == 1 || choice == 2) {
        // Choice 2 starts from an empty list. The cursor and the window top go back to 0 with it,
        // because their old values would point past the end; choice 1 keeps the passes and both
        // positions.
        if (choice == 2) {
            s.list.passes.clear();
            s.list.currentPass = 0;
            s.list.windowTop = 0;
        }
        if (MaybeFatal failed = context.parts.generatePasses(s, choice)) return fatal(failed->message);
    } else if (choice == 3 && s.priorities.count() > 0) {
        listOnePass(context);
    }
    return done(kRedrawMainScreen);
}

// ---- leaving the loop ----

CommandResult idleTask(CommandContext&, int) { return {LoopExit::idleTask, kRedrawMainScreen, std::nullopt}; }
CommandResult exitProgram(CommandContext&, int) { return {LoopExit::exitProgram, kRedrawMainScreen, std::nullopt}; }

// 1 to 9 and a for the first ten satellites, b, c, d ... from the eleventh on.
char choiceCharacter(int index) { return static_cast<char>(index < 9 ? '1' + index : 'a' + (index - 9)); }

std::string trackNowPrompt(const PriorityTable& table)
{
    std::string prompt = "Enter number of the desired satellite to start tracking?\n\r";
    // The character before each name is the key that selects it: index 8 shows 9, index 9 shows a,
    // and index 10 shows b.
    for (int i = 0; i < table.count(); ++i)
        prompt += std::string("\n\r") + choiceCharacter(i) + " - " + table.at(i).satName;
    return prompt + "\n\r0 - return to Quorvel\n\r\n\rYour Entry? ";
}

CommandResult trackNow(CommandContext& context, int)
{
    Station& s = context.station;
    if (s.priorities.count() == 0) return done(kRedrawMainScreen);
    int choice = console::singleKeypressEntry(s.host, s.style, trackNowPrompt(s.priorities), true, false);
    // The smaller of the table's size and the one-digit limit bounds the choice, so the index
    // stored below lies inside the table. With 4 satellites, 5 is refused, and 0 returns to the
    // main screen.
    if (choice < 1 || choice > std::min(s.priorities.count(), kHexChoices)) return done(kRedrawMainScreen);
    // Stored from 0, so key b, which stands for 11, gives index 10. It is set before
    // LoopExit::trackNow is returned, because that result carries no satellite itself.
    s.chosenSatellite = choice - 1;
    return {LoopExit::trackNow, kRedrawMainScreen, std::nullopt};
}

// ---- messages ----

CommandResult composeMessage(CommandContext& context, int)
{
    Station& s = context.station;
    static messages::MessageValues values;  // the last message's answers, kept until the next one
    platform::Screen& screen = s.host.screen;
    // The composer receives preparing, running and returning as separate steps and can thus run a
    // command between them. The lambdas hold references to context and screen, so they must not be
    // kept beyond this call.
    messages::ChildSteps child{[&context] { prepareForChild(context.runner); },
                               [&context, &screen](std::string_view command) {
                                   screen.setCursorVisible(true);
                                   int result = runCommand(context.runner, command);
                                   screen.setCursorVisible(false);
                                   return result;
                               },
                               [&context] { returnFromChild(context.runner); }};
    messages::ComposerContext composer{s.host, s.style, s.config, s.priorities, std::move(child), values};
    messages::composeMessage(composer);
    return done(kRedrawMainScreen);
}

// ---- keys handed on ----

CommandResult satelliteWindowKey(CommandContext& context, int key)
{
    // The key is only noted here for the satellite window to act on. There is room for one, so a
    // second key pressed before then replaces the first.
    context.station.satelliteWindowKey = key;
    return done();
}

// a r n l o u f: the resident drivers' commands (ignored without their driver).
CommandResult residentDriverCommand(CommandContext& context, int key)
{
    // driverKey returns false when the key's driver is not there, and the screen then stays
    // untouched.
    return done(driverKey(context.station, key) ? kRedrawMainScreen : kRedrawNothing);
}

// Ctrl-B: the saver shows at the next tick.
CommandResult blankScreenNow(CommandContext& context, int)
{
    context.station.saver.startNow();
    return done();
}

// handleKey finds a key's handler here. The first match wins, so a second row with the same key
// would never run. Letters must be in lower case, because commandKey folds what was typed before
// the search. Rows that share a handler are told apart by the key code passed to it. The array's
// size follows from its rows, so a new command needs just a row and a handler.
constexpr std::array kKeyTable = {
    KeyCommand{key::kTab, "next command page", nextPage},
    KeyCommand{key::kShiftTab, "previous command page", previousPage},
    KeyCommand{key::kHome, "pass window to the top", scrollPassWindow},
    KeyCommand{key::kEnd, "pass window to the end", scrollPassWindow},
    KeyCommand{key::kPageUp, "pass window one page up", scrollPassWindow},
    KeyCommand{key::kPageDown, "pass window one page down", scrollPassWindow},
    KeyCommand{key::kUp, "pass window one row up", scrollPassWindow},
    KeyCommand{key::kDown, "pass window one row down", scrollPassWindow},
    KeyCommand{'+', "next pass becomes current", movePass},
    KeyCommand{'-', "previous pass becomes current", movePass},
    KeyCommand{'b', "alarm test", alarmTest},
    KeyCommand{'c', "edit the configuration", editConfig},
    KeyCommand{'d', "shell to DOS, or run dosCommand", shellToDos},
    KeyCommand{'e', "edit the pass file", editPassFile},
    KeyCommand{'g', "pass data generation menu", generationMenu},
    KeyCommand{'k', "kill the current pass", killPass},
    KeyCommand{'m', "compose a message", composeMessage},
    KeyCommand{'p', "edit the priority file", editPriorities},
    KeyCommand{key::kCtrlPageUp, "satellite window scrolling", satelliteWindowKey},
    KeyCommand{key::kCtrlPageDown, "satellite window scrolling", satelliteWindowKey},
    KeyCommand{key::kCtrlHome, "satellite window scrolling", satelliteWindowKey},
    KeyCommand{key::kCtrlEnd, "satellite window scrolling", satelliteWindowKey},
    KeyCommand{key::kCtrlUp, "satellite window scrolling", satelliteWindowKey},
    KeyCommand{key::kCtrlDown, "satellite window scrolling", satelliteWindowKey},
    KeyCommand{key::kCtrlInsert, "satellite window sorting", satelliteWindowKey},
    KeyCommand{key::kCtrlDelete, "satellite window sorting", satelliteWindowKey},
    KeyCommand{key::ctrl('b'), "blank the screen now", blankScreenNow},
    KeyCommand{'i', "sound on or off", toggleSound},
    KeyCommand{'j', "start the idle task", idleTask},
    KeyCommand{'s', "start tracking a satellite now", trackNow},
    KeyCommand{'t', "dumb terminal", terminalCommand},
    KeyCommand{'v', "run vCommand", viewCommand},
    KeyCommand{'a', "RotorDRV: track a satellite", residentDriverCommand},
    KeyCommand{'r', "RotorDRV: tracking enable", residentDriverCommand},
    KeyCommand{'n', "RotorDRV: set rotor position", residentDriverCommand},
    KeyCommand{'l', "OrbitDRV: load", residentDriverCommand},
    KeyCommand{'o', "OrbitDRV: tracking enable", residentDriverCommand},
    KeyCommand{'u', "OrbitDRV: tuning enable", residentDriverCommand},
    KeyCommand{'f', "FlipDRV: flip state", residentDriverCommand},
    KeyCommand{'h', "TrakBox: update time", trakBoxTimeCommand},
    KeyCommand{key::ctrl('l'), "TrakBox: load satellite", trakBoxTrackCommand},
    KeyCommand{key::ctrl('t'), "TrakBox: terminal", terminalCommand},
    KeyCommand{'w', "TrakBox: update station data", trakBoxStationCommand},
    KeyCommand{'z', "TrakBox: update element sets", trakBoxKepsCommand},
    KeyCommand{key::kF1, "user command 1", userCommand},
    KeyCommand{key::kF2, "user command 2", userCommand},
    KeyCommand{key::kF3, "user command 3", userCommand},
    KeyCommand{key::kF4, "user command 4", userCommand},
    KeyCommand{key::kF5, "user command 5", userCommand},
    KeyCommand{key::kF6, "user command 6", userCommand},
    KeyCommand{key::kF7, "user command 7", userCommand},
    KeyCommand{key::kF8, "user command 8", userCommand},
    KeyCommand{key::kF9, "user command 9", userCommand},
    KeyCommand{key::kF10, "user command 10", userCommand},
    KeyCommand{key::kF11, "user command 11", userCommand},
    KeyCommand{key::kF12, "user command 12", userCommand},
    KeyCommand{'x', "exit Quorvel", exitProgram},
};

}  // namespace

// Only A to Z change, so L (76) becomes l (108). Control and function key codes pass through,
// which keeps Ctrl-L and l as separate commands.
int commandKey(int key) { return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key; }

// The pointer leads into the constant table and stays valid for the whole run; a key without a
// command gives null, which the caller has to test.
const KeyCommand* findKeyCommand(int key)
{
    int code = commandKey(key);
    auto found =
        std::find_if(kKeyTable.begin(), kKeyTable.end(), [code](const KeyCommand& c) { return c.key == code; });
    return found == kKeyTable.end() ? nullptr : &*found;
}

namespace {

// The main screen as the commands draw it: the panel's own parts, the
// rotor box, and the satellite window through the program's parts.
class CommandScreen final : public MainScreenParts {
public:
    explicit CommandScreen(CommandContext& context) : context_(context) {}
    // The scheduler:: prefix is needed here and in the members below: inside the class the plain
    // name would find the member itself and not the free function.
    void drawCommandPage() override { scheduler::drawCommandPage(context_.station, 0); }
    void drawRotorBox() override { scheduler::drawRotorBox(context_.station); }
    void drawSatelliteWindow() override { context_.parts.refreshSatelliteWindow(context_.station); }
    void drawStatusLines(const std::string& countdown) override
    {
        scheduler::drawStatusLines(context_.station, countdown, context_.station.host.clock.now());
    }

private:
    // A reference only, so the context must outlive this object; redrawWholeScreen makes one on
    // its stack for a single drawing.
    CommandContext& context_;
};

}  // namespace

// clearFirst is true after a command that may have left other text on the screen, and false when
// only a closed box has to be covered.
void redrawWholeScreen(CommandContext& context, bool clearFirst)
{
    Station& s = context.station;
    CommandScreen screen(context);
    redrawMainScreen(s.host, s.config, s.list, s.host.clock.now(), screen, clearFirst);
}

// Looks the key up, runs its handler, then draws what the handler asked for. Handlers mostly
// return redraw bits and do not draw the main screen themselves, so the drawing happens once,
// after their work is finished.
OrFatal<LoopExit> handleKey(CommandContext& context, int key)
{
    const KeyCommand* command = findKeyCommand(key);
    if (!command) return LoopExit::none;
    // The handler gets the folded key, so comparisons such as those in driverKey need only the
    // lower-case letters.
    CommandResult result = command->handler(context, commandKey(key));
    // Checked before any drawing, since after a fatal error the list may be empty or half changed.
    if (result.fatal) return *result.fatal;
    Station& s = context.station;
    // The main screen takes in the pass window and the command page, so the smaller bits matter
    // only without it. They are tested one by one, because a handler may set both.
    if (result.redraw & kRedrawMainScreen) {
        redrawWholeScreen(context, true);
    } else {
        if (result.redraw & kRedrawPassWindow) drawPassWindow(s.host, s.config, s.list);
        if (result.redraw & kRedrawCommandPage) drawCommandPage(s, 0);
    }
    // Returned after the drawing, so the screen is already restored when the caller acts on the
    // exit.
    return result.exit;
}

}  // namespace quorvel::scheduler
