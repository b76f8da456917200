// Whether a missing tool skips a test or fails it; see missing_tool.h.
#include "support/missing_tool.h"

#include <cstdlib>
#include <string_view>

namespace quorvel::testing {

bool inContinuousIntegration()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace quorvel::testing
