// A command interpreter's own copy of the environment, as a DOS
// COMMAND.COM kept one: SET changes the copy and the programs it starts see
// it, while the process that holds the interpreter (often Quorvel itself)
// keeps its environment. Names are case-blind; a new name is stored in
// upper case, as DOS stored it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

class EnvironmentBlock {
public:
    static EnvironmentBlock ofProcess();  // a copy of this process's environment

    std::string value(std::string_view name) const;  // empty when unset
    bool has(std::string_view name) const;
    // Sets a variable; an empty value removes it.
    void set(std::string_view name, std::string_view value);
    // "NAME=value" entries in the order they were made.
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string>::iterator find(std::string_view name);
    std::vector<std::string>::const_iterator find(std::string_view name) const;

    std::vector<std::string> entries_;
};

// What a SET command's text asks for.
struct SetRequest {
    enum Kind { List, Assign, Invalid } kind = List;
    std::string name;
    std::string value;
};
// Reads "", "NAME=value" or "NAME=" (a clear). Blanks before the name go;
// blanks inside the name and in the value are kept, as DOS kept them.
SetRequest readSetRequest(std::string_view text);

}  // namespace quorvel::platform
