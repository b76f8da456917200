// pass.txt through the schedule loader, then written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "station/pass_file.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit;
    fuzzing::writeScratchFile(scheduler::passFileRoot(0) + ".txt", data, size);
    fuzzing::FuzzHost fake;
    platform::Host host = fake.host();
    console::ConsoleStyle style;
    scheduler::PassList list;
    scheduler::loadPassFile(host, style, list, fuzzing::kFuzzNow, 400, 0);
    // Each pass the loader let into the list is formatted in memory and the text dropped, so field
    // values that came from the input reach the formatter as well, without a second file being
    // written.
    for (const scheduler::PassRecord& pass : list.passes) scheduler::formatPassLine(pass);
    return 0;
}
