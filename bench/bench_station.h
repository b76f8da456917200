// What the C++ benchmarks share: the test data files, a 99-set element file,
// a scratch folder as current directory and a host that never shows anything.
#pragma once

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/host.h"
#include "host/null_host.h"
#include "textmode/screen.h"

namespace quorvel::bench {

inline std::string dataFile(const char* name) { return std::string(QUORVEL_SOURCE_DIR) + "/tests/data/" + name; }

// The element readers take DOS names: a file of a folder as seen through a
// drive letter mapped to that folder.
inline std::string dosName(char drive, const std::string& folder, const char* name)
{
    ::setenv((std::string("QUORVEL_DRIVE_") + drive).c_str(), folder.c_str(), 1);
    return std::string(1, drive) + ":\\" + name;
}
inline std::string dataDosName(const char* name)
{
    return dosName('T', std::string(QUORVEL_SOURCE_DIR) + "/tests/data", name);
}

// The 2026 bulletin's 97 sets followed by two of 2024: a full table of 99.
inline std::string elementText99()
{
    std::string text;
    for (const char* name : {"tle-amsat-bulletin-2026.txt", "tle-amateur-2024.txt"}) {
        std::FILE* in = std::fopen(dataFile(name).c_str(), "rb");
        for (int c; in && (c = std::fgetc(in)) != EOF;) text.push_back(static_cast<char>(c));
        if (in) std::fclose(in);
    }
    return text;
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// A fresh folder in the temporary folder, the current directory while it lives.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : previous_(std::filesystem::current_path()),
          folder_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    ~ScratchFolder()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    std::filesystem::path previous_, folder_;
};

// A host whose clock stands at a given instant (move it through clock.seconds).
struct NullHost {
    explicit NullHost(std::int32_t now) : clock(now) {}
    platform::Screen screen;
    platform::NoKeyboard keyboard;
    platform::StoppedClock clock;
    platform::SilentSpeaker speaker;
    platform::NoCommands commands;
    platform::Host host() { return platform::Host{screen, keyboard, clock, speaker, commands}; }
};

}  // namespace quorvel::bench
