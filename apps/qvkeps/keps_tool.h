// qvkeps: fresh element sets for a station. It fetches the file named in
// the station's qvkeps.cfg with curl, checks it (station/element_update.h)
// and only then puts it in place under a name that Quorvel's element-file
// chooser picks, moving the older matches aside into old-elements/.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/program_help.h"

namespace quorvel::keps {

extern const platform::ProgramAbout kKepsAbout;

// The whole tool: args without the program name; host gives the clock and
// the (unseen) screen the station's readers draw their errors on. Exit code
// 0; 1 after a one-line reason on err; 2 after a wrong use.
int runKeps(const std::vector<std::string>& args, platform::Host& host, std::FILE* out, std::FILE* err);

}  // namespace quorvel::keps
