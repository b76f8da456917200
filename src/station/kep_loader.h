// Loading the element sets once per run: choosing the element file from the
// kepFileName wildcard, reading it in the configured form and putting the
// sets in keporder.txt's order. This is the one place the element file is
// read; everything else takes the loaded table as const KepTable&.
#pragma once

#include <string_view>

#include "orbit/kep_set.h"

namespace quorvel::orbit {

// The greatest matching normal file name in character-code order (with
// numbered bulletin names, the newest), prefixed with the pattern's folder
// part, goes into table.currentKepFile; with no match it is left as it was.
void pickElementFile(KepTable& table, std::string_view pattern);

enum class KepLoadResult { NoKepSets, AlreadyLoaded, Loaded };

// Only the first call of a run, or a forced one, reads anything; a failed
// first attempt is not retried unless forced. Each read that gives sets
// counts in table.reads.
KepLoadResult loadKepSets(KepTable& table, const KepSettings& settings, bool force);

}  // namespace quorvel::orbit
