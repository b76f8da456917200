// The message monitor's directory file PRC_DL1.CSV, read for a callsign.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "newmail/directory_file.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit;
    fuzzing::writeScratchFile("PRC_DL1.CSV", data, size);
    std::vector<newmail::DirectoryRecord> records;
    // The same file is read twice into one vector, which is not emptied here in between: once for
    // a callsign, then for an empty one with the number changed.
    newmail::readMatchingRecords("PRC_DL1.CSV", "N0ABC", 0, records);
    newmail::readMatchingRecords("PRC_DL1.CSV", "", 1, records);
    return 0;
}
