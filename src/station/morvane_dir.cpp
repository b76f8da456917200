// Reading morvane.dir; see morvane_dir.h.
#include "station/morvane_dir.h"

#include <cstdio>

#include "platform/files.h"
#include "station/exit_info.h"
#include "station/station_names.h"
#include "station/text_fields.h"
#include "text/line_tokens.h"

namespace quorvel::scheduler {

namespace {

// Morvane is started with this when the line gives no arguments, so that
// its command line keeps the same number of fields.
constexpr const char* kNoArguments = " ";

std::string quotedArguments(std::string_view rest)
{
    std::size_t open = rest.find('"');
    if (open == std::string_view::npos) return kNoArguments;
    std::size_t close = rest.find('"', open + 1);
    if (close == std::string_view::npos || close == open + 1) return kNoArguments;
    return std::string(rest.substr(open + 1, close - open - 1));
}

}  // namespace

std::string morvaneDirFileName(char suffix) { return suffixedName("morvane", suffix, ".dir"); }

std::optional<MorvaneDirEntry> parseMorvaneDirLine(std::string_view line)
{
    if (line.empty() || line[0] == ';') return std::nullopt;
    Tokens tokens{line};
    auto leading = readLeadingName(tokens);
    if (!leading) return std::nullopt;
    std::string_view configName = tokens.next(leading->nextSeparators);
    if (configName.empty()) return std::nullopt;
    std::size_t afterConfig = static_cast<std::size_t>(configName.data() + configName.size() - line.data());
    return MorvaneDirEntry{std::string(leading->name), std::string(configName),
                           quotedArguments(line.substr(afterConfig))};
}

std::optional<MorvaneDirEntry> lookupMorvaneDir(std::string_view root, char suffix)
{
    platform::OpenFile file(morvaneDirFileName(suffix), "rb");
    if (!file) return std::nullopt;
    std::optional<MorvaneDirEntry> found;
    std::string line;
    while (!found && readTextLine(file.get(), line)) {
        found = parseMorvaneDirLine(line);
        // The line's key is the pass name of its satellite; the shared root
        // rule makes it agree with a 5-character Morvane root.
        if (found && !sameSatelliteRoot(found->satelliteName, root)) found.reset();
    }
    return found;
}

}  // namespace quorvel::scheduler
