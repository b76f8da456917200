// The test data drive; see test_data.h.
#include "support/test_data.h"

#include <cstdlib>

namespace quorvel::testing {

std::string testDataDosName(const char* name)
{
    ::setenv("QUORVEL_DRIVE_T", QUORVEL_TEST_DATA, 1);
    return std::string("T:\\") + name;
}

}  // namespace quorvel::testing
