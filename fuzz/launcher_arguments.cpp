// Dravelon's command line: the input's lines (or zero-separated words) as
// its arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/launcher_arguments.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view all(reinterpret_cast<const char*>(data), size);
    // A single zero byte anywhere makes zero the separator, and newlines then stay inside the
    // arguments.
    char separator = all.find('\0') != std::string_view::npos ? '\0' : '\n';
    std::vector<std::string> arguments;
    // The bound is <= so that a closing separator still yields an empty last argument: "a\nb\n"
    // gives "a", "b" and "". Empty input gives one empty argument.
    for (std::size_t from = 0; from <= all.size();) {
        std::size_t at = std::min(all.find(separator, from), all.size());
        arguments.emplace_back(all.substr(from, at - from));
        from = at + 1;
    }
    launcher::LauncherArguments parsed;
    launcher::parseLauncherArguments(arguments, parsed);
    launcher::readDecimal(all);
    return 0;
}
