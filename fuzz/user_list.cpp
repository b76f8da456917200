// userlist.txt searched for the correspondent of a destination taken from
// the input's first bytes, and the greeting line built from what it found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "messages/user_list.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ScratchVisit visit;
    std::size_t keyLength = size == 0 ? 0 : data[0] % 16;
    std::size_t skip = size == 0 ? 0 : 1 + std::min(keyLength, size - 1);
    std::string destination(reinterpret_cast<const char*>(data) + (size == 0 ? 0 : 1), skip == 0 ? 0 : skip - 1);
    fuzzing::writeScratchFile(messages::kUserListFile, data + skip, size - skip);
    std::string name = messages::correspondentName(destination);
    messages::greetingLine("Hello", name);
    return 0;
}
