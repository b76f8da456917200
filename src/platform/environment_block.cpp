// An interpreter's own environment copy; see environment_block.h.
#include "platform/environment_block.h"

#include "text/case_blind.h"

// The C library's list of "NAME=value" strings, ended by a null pointer.
extern char** environ;

namespace quorvel::platform {

EnvironmentBlock EnvironmentBlock::ofProcess()
{
    EnvironmentBlock block;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        std::size_t equals = text.find('=');
        // Entries without '=' or with nothing before it have no usable name and are left out. The
        // others keep their spelling, for instance "Path".
        if (equals != 0 && equals != std::string_view::npos) block.add(std::string(text), equals);
    }
    return block;
}

std::string EnvironmentBlock::key(std::string_view name) { return text::upperCase(name); }

// The first of several entries whose names differ in case alone is the one found, as before.
void EnvironmentBlock::add(std::string entry, std::size_t nameLength)
{
    // The extra byte is the closing NUL. bytes_ starts at 1 for the block's own end, so adding
    // "A=BC" to an empty block gives 6.
    bytes_ += entry.size() + 1;
    // try_emplace leaves an existing key alone, which is what keeps the first entry the one found.
    places_.try_emplace(key(std::string_view(entry).substr(0, nameLength)), entries_.size());
    entries_.push_back(std::move(entry));
}

// The pointer leads into entries_, so it holds only until the next change to the block.
const std::string* EnvironmentBlock::find(std::string_view name) const
{
    auto place = places_.find(key(name));
    return place == places_.end() ? nullptr : &entries_[place->second];
}

std::string EnvironmentBlock::value(std::string_view name) const
{
    const std::string* entry = find(name);
    // Skips the name and its '='. The stored spelling may differ in case but not in length.
    return entry ? entry->substr(name.size() + 1) : std::string();
}

bool EnvironmentBlock::has(std::string_view name) const { return find(name) != nullptr; }

std::size_t EnvironmentBlock::sizeAfterSetting(std::string_view name, std::string_view value) const
{
    const std::string* entry = find(name);
    std::size_t without = bytes_ - (entry ? entry->size() + 1 : 0);
    return value.empty() ? without : without + name.size() + 1 + value.size() + 1;
}

void EnvironmentBlock::set(std::string_view name, std::string_view value)
{
    // Such a name could not be read back from "NAME=value", so the call is ignored.
    if (name.empty() || name.find('=') != std::string_view::npos) return;
    auto place = places_.find(key(name));
    if (place == places_.end()) {
        if (!value.empty()) add(text::upperCase(name) + "=" + std::string(value), name.size());
        return;
    }
    std::string& entry = entries_[place->second];
    bytes_ -= entry.size() + 1;
    if (value.empty()) {
        // Emptied rather than erased, because erasing would shift the indexes that places_ holds
        // for later entries.
        entry.clear();
        places_.erase(place);
        // Of five entries the third removal compacts, 3 being above 5 / 2 = 2. Rebuilding this
        // seldom keeps the average cost of a removal constant.
        if (++removed_ > entries_.size() / 2) compact();
        return;
    }
    // The name keeps the spelling it has, so host programs still find PATH or TZ.
    entry = entry.substr(0, name.size() + 1) + std::string(value);
    bytes_ += entry.size() + 1;
}

std::vector<std::string> EnvironmentBlock::entries() const
{
    std::vector<std::string> kept;
    kept.reserve(entries_.size() - removed_);
    for (const std::string& entry : entries_)
        if (!entry.empty()) kept.push_back(entry);
    return kept;
}

void EnvironmentBlock::compact()
{
    std::vector<std::string> kept = entries();
    entries_.clear();
    places_.clear();
    removed_ = 0;
    // Back to the empty block's size, as add() counts each kept entry again.
    bytes_ = 1;
    for (std::string& entry : kept) {
        std::size_t nameLength = entry.find('=');
        add(std::move(entry), nameLength);
    }
}

SetRequest readSetRequest(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    std::size_t equals = text.find('=');
    // Blanks alone have already returned List. Here "A B= x" splits into the name "A B" and the
    // value " x", while "PATH" without '=' is Invalid.
    if (equals == 0 || equals == std::string_view::npos) return {SetRequest::Invalid, {}, {}};
    return {SetRequest::Assign, std::string(text.substr(0, equals)), std::string(text.substr(equals + 1))};
}

}  // namespace quorvel::platform
