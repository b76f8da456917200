// qvkeps.cfg, the element updater's own settings in the station folder:
//   url=https://example.org/elements/amateur.txt
//   form=two-line            (or verbose; without it quorvel.cfg's twoLineKeps decides)
// A key is found whatever its case, blanks may stand around the '=', a line
// starting with ';' is a comment and any other line is ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "station/element_update.h"

namespace quorvel::scheduler {

inline constexpr std::string_view kKepsSettingsFile = "qvkeps.cfg";
// Longest line read whole (a URL may be long); the rest of a longer line is read as the next line.
inline constexpr std::size_t kKepsSettingsLineLength = 2048;

struct KepsSettings {
    std::string url;
    std::optional<orbit::ElementForm> form;
};

// Applies one line; true when it set a key.
bool applyKepsSettingsLine(std::string_view line, KepsSettings& settings);

// Reads the file by DOS name over settings; false when it cannot be opened.
bool readKepsSettings(std::string_view dosName, KepsSettings& settings);

}  // namespace quorvel::scheduler
