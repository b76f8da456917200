// Fuzz target support; see fuzz_support.h.
#include "support/fuzz_support.h"

#include <sanitizer/common_interface_defs.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quorvel::fuzzing {

namespace {

// An empty path means that no scratch folder is set up yet; ScratchVisit and enterJail both decide
// by it what is left to do.
std::filesystem::path& scratchPath()
{
    static std::filesystem::path path;
    return path;
}

std::filesystem::path& homePath()
{
    static std::filesystem::path path;
    return path;
}

// Empties the folder but keeps it, since the path is reused by every later visit.
void clearScratchDir()
{
    std::error_code ignored;
    std::filesystem::current_path(scratchPath(), ignored);
    for (const auto& entry : std::filesystem::directory_iterator(scratchPath(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

// Drive letters map to host folders through QUORVEL_DRIVE_<letter>: none may reach out.
void dropDriveMappings()
{
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string name = std::string("QUORVEL_DRIVE_") + letter;
        ::unsetenv(name.c_str());
    }
}

}  // namespace

// The first visit makes the folder and records the home folder; later ones only go back in and
// clear on request. After enterJail the path is already set, so even the first visit takes the
// short way.
ScratchVisit::ScratchVisit(bool clear)
{
    if (!scratchPath().empty()) {
        std::filesystem::current_path(scratchPath());
        if (clear) clearScratchDir();
        return;
    }
    homePath() = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) std::abort();
    scratchPath() = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratchPath(), ignored);
    });
    std::filesystem::current_path(scratchPath());
    ::setenv("PATH", "", 1);
    dropDriveMappings();
}

// Call this before the first ScratchVisit: once a scratch path is set it returns at once, which
// also makes repeated calls harmless.
void enterJail()
{
    if (!scratchPath().empty()) return;
    // The sanitizers start their symbolizer at the first report; started
    // now, it stays usable inside the jail, where it could not be found.
    char where[256];
    __sanitizer_symbolize_pc(__builtin_return_address(0), "%p %F %L", where, sizeof where);
    // A plain chroot needs privilege. If it is refused, a new user namespace grants the capability
    // within itself and chroot is tried again.
    if (::chroot(".") != 0 && (::unshare(CLONE_NEWUSER) != 0 || ::chroot(".") != 0)) {
        std::perror("fuzz: no jail (chroot) for this target");
        std::abort();
    }
    // chroot leaves the working directory as it was, so the move to the new root is a step of its
    // own.
    if (::chdir("/") != 0 || ::clearenv() != 0) std::abort();
    ::setenv("PATH", "", 1);
    ::mkdir("/scratch", 0700);
    scratchPath() = "/scratch";
    homePath() = "/";
}

ScratchVisit::~ScratchVisit()
{
    // The error code keeps a failed change of folder from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::current_path(homePath(), ignored);
}

void writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    writeScratchFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

void writeScratchFile(const std::string& name, std::string_view bytes)
{
    std::FILE* file = std::fopen((scratchPath() / name).c_str(), "wb");
    if (!file) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
}

// A zero byte wins over an earlier newline: "a\nb\0c" splits into "a\nb" and "c". Both views point
// into the caller's data, so they last only as long as it does.
TwoTexts splitInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t at = all.find('\0');
    if (at == std::string_view::npos) at = all.find('\n');
    if (at == std::string_view::npos) return {all, {}};
    return {all.substr(0, at), all.substr(at + 1)};
}

}  // namespace quorvel::fuzzing
