// The shared verification files of tests/data under a DOS name: the folder
// is drive T: for the test program, as a station maps a folder to a drive.
#pragma once

#include <string>

namespace quorvel::testing {

std::string testDataDosName(const char* name);  // "T:\name"

}  // namespace quorvel::testing
