// Element-set loading; see kep_loader.h.
#include "station/kep_loader.h"

#include "platform/files.h"
#include "station/element_files.h"
#include "station/kep_order.h"

namespace quorvel::orbit {

namespace {

// Everything up to and including the last folder separator.
std::string_view folderPart(std::string_view pattern)
{
    std::size_t separator = pattern.find_last_of("\\/");
    return separator == std::string_view::npos ? std::string_view() : pattern.substr(0, separator + 1);
}

}  // namespace

void pickElementFile(KepTable& table, std::string_view pattern)
{
    std::vector<platform::FoundFile> found = platform::findFiles(pattern, platform::FindKind::Files);
    if (found.empty()) return;
    // findFiles lists names case-folded, as DOS listed them: the last is the
    // greatest whatever the case each name has on the host.
    table.currentKepFile = std::string(folderPart(pattern)) + found.back().name;
}

KepLoadResult loadKepSets(KepTable& table, const KepSettings& settings, bool force)
{
    if (table.loadAttempted && !force) return table.count > 0 ? KepLoadResult::AlreadyLoaded : KepLoadResult::NoKepSets;
    table.loadAttempted = true;
    pickElementFile(table, settings.kepFileName);
    if (table.currentKepFile.empty()) return KepLoadResult::NoKepSets;
    if (settings.twoLineKeps == 1)
        readTwoLineFile(table, table.currentKepFile, settings.displaySatelliteCaps);
    else
        readVerboseFile(table, table.currentKepFile, settings.displaySatelliteCaps);
    if (table.count == 0) return KepLoadResult::NoKepSets;
    applyKepOrder(table);
    ++table.reads;
    return KepLoadResult::Loaded;
}

}  // namespace quorvel::orbit
