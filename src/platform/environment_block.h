// A command interpreter's own copy of the environment, as a DOS
// COMMAND.COM kept one: SET changes the copy and the programs it starts see
// it, while the process that holds the interpreter (often Quorvel itself)
// keeps its environment. Names are case-blind; a new name is stored in
// upper case, as DOS stored it. Finding and setting a name take a time that
// does not grow with the number of names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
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
    std::vector<std::string> entries() const;
    // The bytes the block takes as DOS laid it out: each "NAME=value" with
    // its NUL, and the NUL that closes the block; size() after the set.
    std::size_t size() const { return bytes_; }
    std::size_t sizeAfterSetting(std::string_view name, std::string_view value) const;

private:
    static std::string key(std::string_view name);  // the case-blind name
    const std::string* find(std::string_view name) const;
    void add(std::string entry, std::size_t nameLength);
    void compact();

    std::vector<std::string> entries_;                     // a removed one stays, empty, until compact()
    std::unordered_map<std::string, std::size_t> places_;  // key -> index in entries_
    std::size_t removed_ = 0;
    std::size_t bytes_ = 1;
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
