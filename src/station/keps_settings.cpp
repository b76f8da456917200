// qvkeps.cfg; see keps_settings.h.
#include "station/keps_settings.h"

#include "platform/files.h"
#include "text/case_blind.h"

namespace quorvel::scheduler {

namespace {

// Reads the updater's key=value file into a settings object that the caller has already filled.
// Each line is cut at a NUL, stripped of leading blanks and tried against the two keys in turn.
// Lines are applied in file order, so a later valid line replaces an earlier value, and keys the
// file doesn't set keep what the caller gave.
std::string_view trimmedValue(std::string_view text)
{
    std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    text = text.substr(from);
    // The value ends at the first blank or carriage return, so text after it is dropped.
    return text.substr(0, text.find_first_of(" \t\r"));
}

// The value after "key =" when the line sets that key.
std::optional<std::string_view> valueOf(std::string_view line, std::string_view key)
{
    if (!text::startsWithIgnoringCase(line, key)) return std::nullopt;
    std::string_view rest = line.substr(key.size());
    std::size_t equals = rest.find_first_not_of(" \t");
    // The key test matches a prefix only; requiring '=' next rejects a longer word such as
    // "format=" for the key "form".
    if (equals == std::string_view::npos || rest[equals] != '=') return std::nullopt;
    return trimmedValue(rest.substr(equals + 1));
}

}  // namespace

bool applyKepsSettingsLine(std::string_view line, KepsSettings& settings)
{
    line = line.substr(0, line.find('\0'));
    std::size_t from = line.find_first_not_of(" \t");
    if (from == std::string_view::npos || line[from] == ';') return false;
    line.remove_prefix(from);
    if (std::optional<std::string_view> url = valueOf(line, "url")) {
        // Copied because the view points into the line buffer, which the next read reuses. An
        // empty value also counts as set.
        settings.url = std::string(*url);
        return true;
    }
    std::optional<std::string_view> form = valueOf(line, "form");
    if (!form) return false;
    if (text::equalIgnoringCase(*form, "two-line"))
        settings.form = orbit::ElementForm::TwoLine;
    else if (text::equalIgnoringCase(*form, "verbose"))
        settings.form = orbit::ElementForm::Verbose;
    else
        return false;
    // An unknown form returned false above, leaving the earlier choice in place.
    return true;
}

bool readKepsSettings(std::string_view dosName, KepsSettings& settings)
{
    platform::OpenFile file(dosName, "rb");
    if (!file) return false;
    std::string line;
    while (platform::readLine(file.get(), line, kKepsSettingsLineLength)) applyKepsSettingsLine(line, settings);
    return true;
}

}  // namespace quorvel::scheduler
