// FOR %v IN (set) DO command: reading the line, walking the set (a
// wildcard item stands for the matching files, in the order the folder
// gives them, with the item's folder part kept) and putting each item into
// the command.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

struct ForCommand {
    std::string variable;            // "%v": a percent sign and one character
    std::vector<std::string> items;  // the set as written
    std::string command;             // the text after DO
};

// Reads the text after the word FOR; nothing when it is not of the form
// "%v IN (set) DO command" (keywords case-blind).
std::optional<ForCommand> readForCommand(std::string_view text);

// Each item of the set in turn, a wildcard item as the files it matches,
// read from the folder one at a time as they are walked (never all held):
// visit returns false to stop.
void walkForItems(const std::vector<std::string>& items, const std::function<bool(const std::string&)>& visit);

// The command with every "%v" replaced by value (the variable's letter is
// case-sensitive, as in DOS).
std::string substituteForVariable(std::string_view command, std::string_view variable, std::string_view value);

}  // namespace quorvel::platform
