// qvpredict: satellite states (and, with the pass search, passes) from an
// element file and the station's quorvel.cfg, through the same orbit code as
// Quorvel, for operators and for checking the model from outside.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orbit/kep_set.h"
#include "orbit/orbit_model.h"
#include "orbit/pass_search.h"
#include "platform/program_help.h"

namespace quorvel::orbit {

// The settings of quorvel.cfg the tool uses (the program fills them from
// the station's configuration).
struct PredictSettings {
    Site site;
    int twoLineKeps = 1;
    int displaySatelliteCaps = 0;
    std::array<std::int16_t, 8> horizonMask{};  // genKepMinElevation, for the pass search
    int minKepTimeStep = 15;                    // seconds
    double aoslosAccuracy = 1.0;                // degrees
    // quorvel.pri's satellites (name, minimum elevation in degrees), in file
    // order; the first whose name finds the same element set applies.
    std::vector<std::pair<std::string, int>> minElevations;
};

// Calendar seconds from "1733140800" or "2024-12-02T12:00:00Z"; false for anything else.
bool parseInstant(std::string_view text, std::int32_t& calendarSeconds);

// One state line: "TIME azimuth elevation range rangeRate subLatitude
// subLongitude altitude doppler phase".
std::string stateLine(std::int32_t time, const SatState& state);

// The options before or among the words: --table and --downlink HZ.
struct PredictOptions {
    bool table = false;
    double downlinkHz = 0;  // 0: the element set's own beacon
};

// Takes the options out of args; the error text of a wrong one, else "".
std::string takeOptions(std::vector<std::string>& args, PredictOptions& options);

// "2024-12-02 12:00:00" in UTC or in the station's local time.
std::string dateTime(std::int32_t time, bool local);

// The --table form of a pass: its heading (two lines) and its row, without the line end.
extern const char* const kPassTableHeading;
std::string passTableRow(const FoundPass& pass);

// "qvpredict: message" on err.
void fail(std::FILE* err, const std::string& message);

// The tool's usage and --help text.
extern const platform::ProgramAbout kPredictAbout;

// The whole tool: args without the program name. Exit code 0; 2 after a
// wrong use (a one-line error and the usage on err); 1 after a one-line
// error on err when the use was right but the work failed (no file, no set). A set the model cannot follow (see orbitUsable)
// is the error "no orbit for NAME in FILE"; an instant at which a usable set
// has no finite position prints "TIME no orbit" in place of its state.
int runPredict(std::vector<std::string> args, const PredictSettings& settings, std::FILE* out, std::FILE* err);

}  // namespace quorvel::orbit
