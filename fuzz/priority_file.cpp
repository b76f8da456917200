// quorvel.pri through the priority reader, with a pass file loaded before
// it that has no header (so the passes take their satellites' priorities).
#include <cstddef>
#include <cstdint>

#include "station/priority_file.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit;
    fuzzing::writeScratchFile(scheduler::priorityFileName(0), data, size);
    fuzzing::FuzzHost fake;
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    scheduler::PassList list;
    scheduler::PassRecord pass;
    pass.name = "AO-91";
    pass.aos = fuzzing::kFuzzNow + 600;
    pass.los = pass.aos + 600;
    list.passes.push_back(pass);
    scheduler::PriorityTable table;
    scheduler::loadPriorityFile(host, style, table, list, 0, 3, 0);
    for (const scheduler::PassRecord& listed : list.passes) {
        scheduler::findPrioritySatellite(table, listed.name);
        scheduler::satelliteMinElevation(table, listed.name);
        scheduler::withinRunTimes(table, listed, listed.aos);
    }
    return 0;
}
