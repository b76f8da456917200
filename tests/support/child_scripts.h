// Helpers for tests that run real child programs: small shell scripts made
// executable in a scratch folder (started directly through their #! line),
// and an environment variable set for one test and put back afterwards.
#pragma once

#include <optional>
#include <string>

#include "support/scratch_dir.h"

namespace quorvel::testing {

// Writes "#!/bin/sh\n" + body as name (folders are made) and makes it executable.
void writeScript(const ScratchDir& dir, const std::string& name, const std::string& body);

class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);  // nullopt unsets
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace quorvel::testing
