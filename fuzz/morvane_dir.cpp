// morvane.dir looked up for a few satellite roots.
#include <cstddef>
#include <cstdint>

#include "station/morvane_dir.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit;
    fuzzing::writeScratchFile(scheduler::morvaneDirFileName(0), data, size);
    // Every root is looked up in the same file, the empty one as an edge case; the answers are
    // discarded.
    for (const char* root : {"AO-16", "O-20", "", "ISS"}) scheduler::lookupMorvaneDir(root, 0);
    return 0;
}
