// A private working copy of a station folder, for a dry run of the
// program's start-up that must leave the station as it was: the folder's
// files are copied, its subfolders linked (they are only read through), the
// named files left out, in a fresh folder under the host's temporary folder.
// Whatever the run writes lands in the copy, which goes with the object.
#pragma once

#include <string>
#include <vector>

namespace quorvel::platform {

class ScratchStation {
public:
    // leftOut: file names compared case-blind, as DOS names are.
    ScratchStation(const std::string& stationFolder, const std::vector<std::string>& leftOut);
    ~ScratchStation();
    ScratchStation(const ScratchStation&) = delete;
    ScratchStation& operator=(const ScratchStation&) = delete;

    // Empty when the copy was made; else why not.
    const std::string& failure() const { return failure_; }
    // Makes the copy the current folder and the root of C:, as the station
    // folder is for a program started in it. False when it cannot be entered.
    bool enter();

private:
    std::string folder_;
    std::string returnTo_;  // the current folder before enter()
    std::string failure_;
};

}  // namespace quorvel::platform
