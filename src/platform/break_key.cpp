/*
 * SIGINT sets one flag shared by all SignalBreakKey objects, and takeBreak polls and clears it
 * between catchBreak and releaseBreak.
 */
#include "platform/break_key.h"

namespace quorvel::platform {

namespace {
volatile sig_atomic_t breakSeen = 0;
extern "C" void onBreak(int) { breakSeen = 1; }
}  // namespace

void SignalBreakKey::catchBreak()
{
    // A second catch would save onBreak as the previous handler and lose the real one.
    if (caught_) return;
    struct sigaction action {};
    action.sa_handler = onBreak;
    sigemptyset(&action.sa_mask);
    breakSeen = 0;
    caught_ = ::sigaction(SIGINT, &action, &previous_) == 0;
}

void SignalBreakKey::releaseBreak()
{
    if (!caught_) return;
    ::sigaction(SIGINT, &previous_, nullptr);
    caught_ = false;
}

bool SignalBreakKey::takeBreak()
{
    if (breakSeen == 0) return false;
    breakSeen = 0;
    return true;
}

}  // namespace quorvel::platform
