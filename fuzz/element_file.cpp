// An element file through both readers (two-line and verbose form); every
// set either reads is then put through the model once and asked whether it
// is usable.
#include <cstddef>
#include <cstdint>

#include "console/local_zone.h"
#include "orbit/orbit_model.h"
#include "station/element_files.h"
#include "support/fuzz_support.h"

using namespace quorvel;

namespace {

void modelEverySet(const orbit::KepTable& table, int count)
{
    for (int i = 0; i < count; ++i) {
        const orbit::KepSet& set = table.sets[static_cast<std::size_t>(i)];
        orbit::orbitUsable(set);
        orbit::SatelliteOrbit(set, orbit::Site{}).stateAt(console::dayNumberAt(fuzzing::kFuzzNow));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit;
    fuzzing::writeScratchFile("orbs001n.ele", data, size);
    int caps = size > 0 ? data[0] & 1 : 0;
    orbit::KepTable table;
    modelEverySet(table, orbit::readTwoLineFile(table, "orbs001n.ele", caps));
    modelEverySet(table, orbit::readVerboseFile(table, "orbs001n.ele", caps));
    return 0;
}
