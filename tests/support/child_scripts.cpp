// Child-program test helpers; see child_scripts.h.
#include "support/child_scripts.h"

#include <cstdlib>
#include <filesystem>

namespace quorvel::testing {

// Sets up what a child program finds when it starts: a script on disk, made executable once it is
// written, and an environment variable held at a value for one scope. ScopedEnv objects on the
// same name nest, since each puts back what it found.
void writeScript(const ScratchDir& dir, const std::string& name, const std::string& body)
{
    dir.write(name, "#!/bin/sh\n" + body);
    std::filesystem::permissions(dir.path() / name, std::filesystem::perms::owner_all |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::group_exec);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) : name_(name)
{
    // Copied before the change below, which may invalidate getenv's pointer. A variable set to
    // nothing still counts as present and comes back empty, not unset.
    if (const char* old = std::getenv(name.c_str())) previous_ = old;
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

}  // namespace quorvel::testing
