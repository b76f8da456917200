// keporder.txt applied to a table of the example station's satellites, then
// written back from the reordered table.
#include <cstddef>
#include <cstdint>

#include "station/kep_order.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit;
    fuzzing::writeScratchFile(std::string(orbit::kKepOrderFile), data, size);
    orbit::KepTable table;
    for (const char* name : {"ao-07", "ao-27", "ao-91", "fo-29", "iss", "rs-44", "so-50", "rs 10", "x"})
        table.sets[static_cast<std::size_t>(table.count++)].name = name;
    orbit::applyKepOrder(table);
    orbit::writeKepOrder(table);
    return 0;
}
