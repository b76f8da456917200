// The interpreter-backed fake Host; see interpreted_host.h.
#include "support/interpreted_host.h"

namespace quorvel::testing {

InterpretedHost::InterpretedHost(std::int32_t startSeconds)
    : fake(startSeconds), output(std::tmpfile()), interpreter(output, nullptr)
{
    // beforeRun is looked up at each command, so a test can set it after construction; the
    // captured this stays valid because copying is deleted.
    fake.commands.onRun = [this](const std::string& line) {
        if (beforeRun) beforeRun(line);
        return interpreter.run(line);
    };
}

InterpretedHost::~InterpretedHost()
{
    if (output) std::fclose(output);
}

}  // namespace quorvel::testing
