// The record of everything that touches the world, built by main() (real
// implementations) or by a test (fakes) and passed by reference.
#pragma once

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace quorvel::platform {

struct Host {
    Screen& screen;
    Keyboard& keyboard;
    Clock& clock;
    Speaker& speaker;
    Commands& commands;
};

}  // namespace quorvel::platform
