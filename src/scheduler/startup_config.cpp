// Configuration at start-up; see startup_config.h.
#include "scheduler/startup_config.h"

namespace quorvel::scheduler {

int loadStartupSettings(platform::Host& host, bool soundMuted, char suffix, StartupSettings& settings)
{
    // Cleared first, so the background colour below is the default one and nothing from an earlier
    // call survives. When the file is missing, zone keeps its initial value.
    settings = StartupSettings{};
    host.screen.setTextBackground(settings.config.backgroundColor);
    if (readConfig(host, soundMuted, suffix, settings.config) != kConfigRead) return kConfigMissing;
    settings.zone = console::computeTzOffset(host.clock.now());
    return kConfigRead;
}

}  // namespace quorvel::scheduler
