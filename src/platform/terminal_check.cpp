// The terminal check before the display opens; see terminal_check.h.
#include "platform/terminal_check.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/program_exit.h"

namespace quorvel::platform {

namespace {

constexpr int kInputFd = 0;
constexpr int kOutputFd = 1;
constexpr const char* kNeeded = "Quorvel needs a terminal of at least 80 x 25 cells on standard input and output: ";

// Reads TERM's description without taking the terminal; the description is
// let go again, the display loads its own.
void lookUpDescription(TerminalFacts& facts)
{
    int status = 0;
    // With a status pointer given, setupterm returns an error for an unknown TERM; with a null one
    // it would print a message and exit the process.
    if (setupterm(facts.term.c_str(), kOutputFd, &status) != OK) return;
    facts.described = true;
    const char* move = tigetstr("cup");
    // tigetstr answers null for a capability the terminal lacks and -1 for a name that is no
    // string capability.
    facts.placesCursor = move != nullptr && move != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
}

}  // namespace

TerminalFacts observeTerminal()
{
    TerminalFacts facts;
    facts.inputIsTerminal = ::isatty(kInputFd) == 1;
    facts.outputIsTerminal = ::isatty(kOutputFd) == 1;
    if (const char* term = std::getenv("TERM")) facts.term = term;
    // When the lookup is skipped, described stays false without meaning an unknown TERM;
    // terminalShortfall tests the terminal and the empty TERM first for that reason.
    if (facts.outputIsTerminal && !facts.term.empty()) lookUpDescription(facts);
    return facts;
}

// Only the first cause found is named. TERM=dumb is refused by name, whether or not the database
// describes it.
std::string terminalShortfall(const TerminalFacts& facts)
{
    std::string missing;
    if (!facts.inputIsTerminal && !facts.outputIsTerminal)
        missing = "standard input and output are not a terminal";
    else if (!facts.inputIsTerminal)
        missing = "standard input is not a terminal";
    else if (!facts.outputIsTerminal)
        missing = "standard output is not a terminal";
    else if (facts.term.empty())
        missing = "TERM is not set";
    else if (facts.term == "dumb" || (facts.described && !facts.placesCursor))
        missing = "TERM=" + facts.term + " cannot place text on the screen";
    else if (!facts.described)
        missing = "TERM=" + facts.term + " is not in the terminal database";
    if (missing.empty()) return {};
    return kNeeded + missing;
}

// Returns only with the display open. beforeOpening runs ahead of screen.open(), while ordinary
// output still reaches the normal screen, and it has already run if that opening then fails.
void openDisplayOrEnd(TerminalScreen& screen, void (*beforeFatalEnd)(), const std::function<void()>& beforeOpening)
{
    std::string shortfall = terminalShortfall(observeTerminal());
    if (shortfall.empty() && beforeOpening) beforeOpening();
    // The facts can all be good and the opening still fail, so this case gets its own text.
    if (shortfall.empty() && !screen.open()) shortfall = std::string(kNeeded) + "the terminal could not be opened";
    if (shortfall.empty()) return;
    if (beforeFatalEnd) beforeFatalEnd();
    endWithoutDisplay(shortfall);
}

}  // namespace quorvel::platform
