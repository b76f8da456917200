// Nebult, the message monitor: lists from PB's directory files the messages
// whose destination holds one callsign, satellite by satellite, on the
// console and in the file <callsign>.mon, and can then retire the directory
// files (copied to PRC_DL1.old, deleted) so the next run shows only what is new.
#pragma once

#include <string>
#include <vector>

#include "host/text_console.h"

namespace quorvel::newmail {

inline constexpr int kLinesPerPage = 25;  // list lines between key waits

// The whole run; arguments without the program name. Returns the exit code:
// 1 without a callsign, else 0.
int runMessageMonitor(const std::vector<std::string>& arguments, platform::CompanionHost& host);

}  // namespace quorvel::newmail
