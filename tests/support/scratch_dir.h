// A fresh temporary folder that is the current directory for one test and
// is removed afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::testing {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes bytes exactly as given (no line-end translation); folders are made.
    void write(const std::string& name, std::string_view bytes) const;
    std::string read(const std::string& name) const;  // empty when missing
    bool exists(const std::string& name) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace quorvel::testing
