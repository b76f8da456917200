// The host of a tool that never shows the console (qvpredict, qvkeps): the
// station's readers may draw an error box, which lands in a screen nobody
// sees; no key ever comes; the clock is the system clock, QUORVEL_START
// honoured.
#pragma once

#include "host/host.h"
#include "host/null_host.h"
#include "platform/system_clock.h"
#include "textmode/screen.h"

namespace quorvel::platform {

struct UnseenHost {
    Screen screen;
    NoKeyboard keyboard;
    SystemClock clock;
    SilentSpeaker speaker;
    NoCommands commands;
    Host host{screen, keyboard, clock, speaker, commands};
};

}  // namespace quorvel::platform
