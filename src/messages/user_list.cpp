// The correspondents' file; see user_list.h.
#include "messages/user_list.h"

#include "platform/files.h"
#include "text/case_blind.h"
#include "text/command_words.h"

namespace quorvel::messages {

namespace {

// Finds a correspondent's first name by matching the start of a destination against the lines of
// the user list, and builds the greeting from it; the file is opened anew for each lookup.
constexpr std::size_t kKeyLength = 9;
constexpr std::size_t kNameColumn = 9, kNameWidth = 7;
constexpr std::size_t kLineLength = 99;

std::string nameOfLine(std::string_view line)
{
    if (line.size() < kNameColumn) return {};
    // Columns count from 1, so the field starts at index 8: "AB1CD   Tom Lee" gives "Tom Lee", cut
    // at the blank to "Tom".
    std::string_view field = platform::trimLeft(line.substr(kNameColumn - 1, kNameWidth));
    std::size_t end = 0;
    while (end < field.size() && !platform::isBlank(field[end])) ++end;
    return std::string(field.substr(0, end));
}

}  // namespace

std::string correspondentName(std::string_view destination)
{
    platform::OpenFile file(kUserListFile, "r");
    if (!file) return {};
    std::string_view key = destination.substr(0, kKeyLength);
    std::string line;
    while (platform::readLine(file.get(), line, kLineLength))
        if (text::startsWithIgnoringCase(line, key)) return nameOfLine(line);
    return {};
}

std::string greetingLine(std::string_view greeting, std::string_view name)
{
    std::string line(greeting);
    // The comma belongs to the name, so a greeting without one stays bare.
    if (!name.empty()) line.append(" ").append(name).append(",");
    return line + "\n\n";
}

}  // namespace quorvel::messages
