// A verbose (keyword) element file through its reader; every set read is
// then put through the model once.
#include <cstddef>
#include <cstdint>

#include "orbit/day_number.h"
#include "orbit/orbit_model.h"
#include "orbit/verbose_file.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit;
    fuzzing::writeScratchFile("keps.txt", data, size);
    orbit::KepTable table;
    int count = orbit::readVerboseFile(table, "keps.txt", size > 0 ? data[0] & 1 : 0);
    orbit::OrbitCache cache;
    for (int i = 0; i < count; ++i)
        orbit::computeSatState(cache, table.sets[static_cast<std::size_t>(i)], i, orbit::Site{},
                               orbit::dayNumberAt(fuzzing::kFuzzNow));
    return 0;
}
