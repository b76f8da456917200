// The DOS wildcard matcher and the rename pattern: pattern and name are the
// input's two texts (split at the first zero byte, else the first newline).
#include <cstddef>
#include <cstdint>

#include "dos/command_interpreter.h"
#include "platform/files.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::TwoTexts texts = fuzzing::splitInput(data, size);
    platform::wildcardMatch(texts.first, texts.second);
    platform::renamedName(texts.first, texts.second);
    std::string_view base, extension;
    platform::splitDosName(texts.second, base, extension);
    return 0;
}
