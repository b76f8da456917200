// qvkeps.cfg through its reader.
#include <cstddef>
#include <cstdint>

#include "station/keps_settings.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit;
    // The write closes the file before it returns, so the reader that opens it next by the same
    // name finds all the bytes.
    fuzzing::writeScratchFile(std::string(scheduler::kKepsSettingsFile), data, size);
    scheduler::KepsSettings settings;
    scheduler::readKepsSettings(scheduler::kKepsSettingsFile, settings);
    return 0;
}
