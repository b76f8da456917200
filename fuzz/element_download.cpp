// A downloaded element file through qvkeps's check, in both forms, for a
// station of two satellites: whatever arrives is either refused with a
// reason or read whole.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/local_zone.h"
#include "station/element_update.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    scheduler::PriorityTable priorities;
    for (const char* name : {"AO-7", "ISS"}) {
        priorities.entries.emplace_back();
        priorities.entries.back().satName = name;
    }
    double now = console::dayNumberAt(fuzzing::kFuzzNow);
    for (orbit::ElementForm form : {orbit::ElementForm::TwoLine, orbit::ElementForm::Verbose})
        orbit::prepareElementFile(text, form, size > 0 ? data[0] & 1 : 0, priorities, now);
    return 0;
}
