// The FOR command's parts; see for_command.h.
#include "dos/for_command.h"

#include <cctype>

#include "platform/dos_paths.h"
#include "platform/files.h"
#include "text/case_blind.h"
#include "text/command_words.h"

namespace quorvel::platform {

namespace {

// Takes a keyword (case-blind) off the front of text; false when it is not there.
bool takeKeyword(std::string_view& text, std::string_view keyword)
{
    text = trimLeft(text);
    if (!quorvel::text::startsWithIgnoringCase(text, keyword)) return false;
    std::string_view after = text.substr(keyword.size());
    // The keyword must end at a blank, a "(" or the end of the text, so "in(a b)" passes and
    // "index" does not.
    if (!after.empty() && !isBlank(after.front()) && after.front() != '(') return false;
    text = after;
    return true;
}

}  // namespace

std::optional<ForCommand> readForCommand(std::string_view text)
{
    text = trimLeft(text);
    // The size test comes first, so that text[1] and text[2] exist. In a batch file "%%v" has
    // already become "%v" here; a doubled sign still present is refused.
    if (text.size() < 3 || text[0] != '%' || isBlank(text[1]) || text[1] == '%' || !isBlank(text[2]))
        return std::nullopt;
    ForCommand loop;
    loop.variable = std::string(text.substr(0, 2));
    text.remove_prefix(2);
    if (!takeKeyword(text, "in")) return std::nullopt;
    text = trimLeft(text);
    // The first ")" ends the set; later ones stay in the command.
    std::size_t close = text.find(')');
    if (text.empty() || text.front() != '(' || close == std::string_view::npos) return std::nullopt;
    // The "(" at 0 puts close at 1 or more, so "()" gives an empty set.
    loop.items = splitBatchParameters(text.substr(1, close - 1));
    text.remove_prefix(close + 1);
    if (!takeKeyword(text, "do")) return std::nullopt;
    loop.command = std::string(trimLeft(text));
    if (loop.command.empty()) return std::nullopt;
    return loop;
}

// A plain item is visited whether or not such a file exists; a false from visit also drops the
// items left.
void walkForItems(const std::vector<std::string>& items, const std::function<bool(const std::string&)>& visit)
{
    for (const std::string& item : items) {
        if (!hasWildcard(item)) {
            if (!visit(item)) return;
            continue;
        }
        std::string folder(dosFolderPart(item));
        bool goOn = true;
        walkFiles(item, FindKind::Files, [&](const FoundFile& file) { return goOn = visit(folder + file.name); });
        if (!goOn) return;
    }
}

std::string substituteForVariable(std::string_view command, std::string_view variable, std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < command.size();) {
        // Case counts, and the value put in is not searched again. The variable must not be empty,
        // or i would stand still.
        if (command.compare(i, variable.size(), variable) == 0) {
            out.append(value);
            i += variable.size();
        } else {
            out.push_back(command[i++]);
        }
    }
    return out;
}

}  // namespace quorvel::platform
