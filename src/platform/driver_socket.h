// The drivers' daemon and its callers meet on a Unix socket, one per vector,
// in a private folder of the station user's: QUORVEL_DRIVERS when set, else
// $XDG_RUNTIME_DIR/quorvel, else /tmp/quorvel-<uid>. The folder must belong
// to the user and be closed to everyone else (0700), or neither side uses it.
//
// SocketTransport is the callers' side: it never holds its caller up. Each
// exchange waits kDriverAnswerMs at most; after a time-out that vector's
// drivers count as not resident for kDriverBackOffMs of the program clock (so
// a fast clock tries again as soon in program time). Without a daemon there
// are no drivers, at once and without a word. A program the operator waits
// on anyway (Vantorel) may allow longer.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "host/drivers.h"

namespace quorvel::platform {

inline constexpr int kDriverAnswerMs = 50;
inline constexpr int kDriverBackOffMs = 10000;
// The daemon closes a caller's connection after this long without a request
// (the caller connects again when it next calls), and the longest idle one
// at once when every place is taken, so that idle callers never lock out a
// new one.
inline constexpr std::int64_t kDriverClientIdleMs = 30000;

std::string driverFolder();
std::string driverSocketPath(const std::string& folder, int vector);
// True when the folder is a directory (not a link) of this user's with no
// access for group or others; why says what is wrong otherwise.
bool driverFolderIsPrivate(const std::string& folder, std::string& why);

class SocketTransport : public DriverTransport {
public:
    explicit SocketTransport(std::string folder = driverFolder(), int answerMs = kDriverAnswerMs, int clockSpeed = 1);
    ~SocketTransport() override;
    SocketTransport(const SocketTransport&) = delete;
    SocketTransport& operator=(const SocketTransport&) = delete;

    bool exchange(int vector, const std::string& request, std::string& answer) override;
    void tryAgainNow(int vector) override { backOffUntil_.erase(vector); }
    bool nothingThere() const override { return nothingThere_; }

private:
    int connection(int vector);
    void drop(int vector);

    std::string folder_;
    int answerMs_;
    std::int64_t backOffMs_;                    // kDriverBackOffMs in host ms
    std::map<int, int> sockets_;                // vector -> connected socket
    std::map<int, std::int64_t> backOffUntil_;  // vector -> monotonic ms
    bool nothingThere_ = false;
};

// The daemon's side: makes the folder when missing (0700) and refuses one
// that is not private; refuses a socket another daemon still answers on.
// The listening socket, or -1 with why set.
int listenForDriverCalls(const std::string& folder, int vector, std::string& why);

// Serves requests until stop is set: answer(request) for each message, tick()
// every tickMs. A request that is too long gets an error answer. Idle
// callers are closed as above.
void serveDriverCalls(int listener, const std::function<std::string(std::string_view)>& answer,
                      const std::function<void()>& tick, int tickMs, const volatile std::sig_atomic_t& stop,
                      std::int64_t idleMs = kDriverClientIdleMs);

// SIGINT and SIGTERM set the flag (and end a poll early); SIGPIPE is ignored.
void stopOnTermination(volatile std::sig_atomic_t& stop);
void removeDriverSocket(const std::string& folder, int vector);

std::int64_t monotonicMs();
// "2026-12-16 15:04:05" in UTC, for log lines: calendar seconds of the program clock.
std::string logTimeStamp(std::int64_t calendarSeconds);

}  // namespace quorvel::platform
