// See unattended_station.h.
#include "platform/unattended_station.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/pipe_signal.h"

namespace quorvel::platform {

namespace {
constexpr int kLongestKeyWaitSeconds = 86400;
}  // namespace

std::optional<int> unattendedKeyWaitSeconds(std::string_view text)
{
    int seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (seconds < 1 || seconds > kLongestKeyWaitSeconds) return std::nullopt;
    return seconds;
}

void StderrUnattended::report(std::string_view line)
{
    // One write, so that lines of a crashing run never interleave.
    std::string whole(line);
    whole.push_back('\n');
    std::string_view rest(whole);
    PipeSignalIgnored pipeSignal;  // a log reader that has gone ends nothing
    while (!rest.empty()) {
        ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nobody reads it: the program goes on all the same
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::unique_ptr<Unattended> unattendedFromEnvironment()
{
    const char* text = std::getenv("QUORVEL_UNATTENDED");
    std::optional<int> seconds = text ? unattendedKeyWaitSeconds(text) : std::nullopt;
    if (!seconds) return nullptr;
    return std::make_unique<StderrUnattended>(*seconds);
}

}  // namespace quorvel::platform
