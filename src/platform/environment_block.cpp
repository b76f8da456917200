// An interpreter's own environment copy; see environment_block.h.
#include "platform/environment_block.h"

#include <algorithm>
#include <cctype>
#include "text/case_blind.h"

extern char** environ;

namespace quorvel::platform {

namespace {

bool entryNamed(std::string_view entry, std::string_view name)
{
    return entry.size() > name.size() && entry[name.size()] == '=' && text::startsWithIgnoringCase(entry, name);
}

}  // namespace

EnvironmentBlock EnvironmentBlock::ofProcess()
{
    EnvironmentBlock block;
    for (char** entry = environ; entry && *entry; ++entry) block.entries_.emplace_back(*entry);
    return block;
}

std::vector<std::string>::iterator EnvironmentBlock::find(std::string_view name)
{
    return std::find_if(entries_.begin(), entries_.end(), [&](const std::string& e) { return entryNamed(e, name); });
}

std::vector<std::string>::const_iterator EnvironmentBlock::find(std::string_view name) const
{
    return std::find_if(entries_.begin(), entries_.end(), [&](const std::string& e) { return entryNamed(e, name); });
}

std::string EnvironmentBlock::value(std::string_view name) const
{
    auto entry = find(name);
    return entry == entries_.end() ? std::string() : entry->substr(name.size() + 1);
}

bool EnvironmentBlock::has(std::string_view name) const { return find(name) != entries_.end(); }

void EnvironmentBlock::set(std::string_view name, std::string_view value)
{
    if (name.empty() || name.find('=') != std::string_view::npos) return;
    auto entry = find(name);
    if (value.empty()) {
        if (entry != entries_.end()) entries_.erase(entry);
        return;
    }
    if (entry != entries_.end()) {
        // The name keeps the spelling it has, so host programs still find PATH or TZ.
        *entry = entry->substr(0, name.size() + 1) + std::string(value);
        return;
    }
    entries_.push_back(text::upperCase(name) + "=" + std::string(value));
}

SetRequest readSetRequest(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    std::size_t equals = text.find('=');
    if (equals == 0 || equals == std::string_view::npos) return {SetRequest::Invalid, {}, {}};
    return {SetRequest::Assign, std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

}  // namespace quorvel::platform
