// The station's working copy; see scratch_station.h.
#include "platform/scratch_station.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/dos_paths.h"
#include "text/case_blind.h"

namespace quorvel::platform {

namespace {

namespace fs = std::filesystem;

bool isLeftOut(const std::string& name, const std::vector<std::string>& leftOut)
{
    return std::any_of(leftOut.begin(), leftOut.end(),
                       [&](const std::string& out) { return text::equalIgnoringCase(name, out); });
}

// One entry of the station in the copy; an error says why it could not be.
void copyEntry(const fs::directory_entry& entry, const fs::path& into, std::error_code& error)
{
    fs::path target = into / entry.path().filename();
    if (entry.is_directory(error)) {
        fs::create_directory_symlink(fs::canonical(entry.path(), error), target, error);
    } else if (entry.is_regular_file(error)) {
        fs::copy_file(entry.path(), target, error);
    }
    // Anything else (a socket, a fifo, a dangling link) is no station file.
}

}  // namespace

ScratchStation::ScratchStation(const std::string& stationFolder, const std::vector<std::string>& leftOut)
{
    std::error_code error;
    if (!fs::is_directory(stationFolder, error)) {
        failure_ = "no station folder " + stationFolder;
        return;
    }
    std::string pattern = (fs::temp_directory_path(error) / "qvstation.XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
        failure_ = "no scratch folder for a copy of " + stationFolder;
        return;
    }
    folder_ = pattern;
    for (const fs::directory_entry& entry : fs::directory_iterator(stationFolder, error)) {
        if (isLeftOut(entry.path().filename().string(), leftOut)) continue;
        copyEntry(entry, folder_, error);
        if (error) break;
    }
    if (error) failure_ = "cannot copy " + stationFolder + ": " + error.message();
}

ScratchStation::~ScratchStation()
{
    std::error_code error;
    if (!returnTo_.empty()) fs::current_path(returnTo_, error);
    // remove_all takes the links to the station's subfolders, never what they point at.
    if (!folder_.empty()) fs::remove_all(folder_, error);
}

bool ScratchStation::enter()
{
    if (!failure_.empty()) return false;
    std::error_code error;
    returnTo_ = fs::current_path(error).string();
    fs::current_path(folder_, error);
    if (error) {
        failure_ = "cannot enter " + folder_ + ": " + error.message();
        return false;
    }
    anchorDriveCHere();
    return true;
}

}  // namespace quorvel::platform
