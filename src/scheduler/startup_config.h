// The configuration steps of start-up: every setting to its default, the
// configuration file read with the suffix letter, and the zone offset taken up.
#pragma once

#include "console/time_text.h"
#include "host/host.h"
#include "station/config.h"

namespace quorvel::scheduler {

// The fatal message when the configuration file is missing.
inline constexpr const char* kConfigNotFoundMessage = "\nQuorvel configuration file not found";

struct StartupSettings {
    Config config;
    console::ZoneOffset zone;  // in force at start-up; later conversions use tzOffsetAt
};

// Fills settings from the defaults and the configuration file (text
// background set to backgroundColor first, as every box expects). Returns
// kConfigRead, or kConfigMissing after the error box: the caller then ends
// the program through the fatal exit with kConfigNotFoundMessage.
int loadStartupSettings(platform::Host& host, bool soundMuted, char suffix, StartupSettings& settings);

}  // namespace quorvel::scheduler
