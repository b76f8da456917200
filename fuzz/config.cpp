// quorvel.cfg through the configuration reader, as at start-up.
#include <cstddef>
#include <cstdint>

#include "station/config.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit;
    // The visit above has to come first: it sets the scratch path that this write joins the name
    // to. Each input replaces the previous file's contents whole.
    fuzzing::writeScratchFile(scheduler::configFileName(0), data, size);
    fuzzing::FuzzHost fake;
    platform::Host host = fake.host();
    scheduler::Config config;
    scheduler::readConfig(host, false, 0, config);
    return 0;
}
