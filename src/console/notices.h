// The program's own message boxes: yellow text for notices and light red
// for errors, both on blue; a timed box stays 2 seconds.
#pragma once

#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"

namespace quorvel::scheduler {

// mode is a console message mode (kMessageTimed, kMessageStays, kMessageWaitKey).
void showNotice(platform::Host& host, const console::ConsoleStyle& style, std::string_view text, int mode);
void showError(platform::Host& host, const console::ConsoleStyle& style, std::string_view text, int mode);

// A fatal message (ending in a line feed) with the system's reason for the
// failure on a line of its own after it; the message alone when there is none.
std::string withReason(std::string message, std::string_view reason);

}  // namespace quorvel::scheduler
