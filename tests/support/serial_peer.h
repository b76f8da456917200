// A device on the far end of a serial port for tests: a pseudo-terminal
// whose slave path the port opens (through QUORVEL_COM<n> or directly). It
// plays a script of (what it waits for, what it answers) steps, records
// every byte it receives, and falls silent when the script ends or is
// silenced; hangUp() plays an unplugged adapter.
//
// Like a real line it hands its replies over one character after another:
// a character takes 10 bit times (8N1) at the speed the port set on the
// line, read back from the line's own settings. Pace::Instant writes each
// reply whole at once, for a test that needs the speed and not the line.
//
// On the fake clock the peer answers inside the port's waits (waitHook) and
// whenever the clock moves (settle, from FakeClock::onAdvance), in the
// test's own thread: it first reads every byte the port has sent and
// answers, then hands over what is due; a port's wait moves the fake clock
// on to the next character due, or by the whole wait when none is due
// within it. Serving in a thread of its own
// (for a program in another process) it keeps the pace on the steady clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix_serial_port.h"
#include "support/fakes.h"

namespace quorvel::testing {

class SerialPeer {
public:
    enum class Pace { LineSpeed, Instant };
    explicit SerialPeer(Pace pace = Pace::LineSpeed);
    ~SerialPeer();
    SerialPeer(const SerialPeer&) = delete;
    SerialPeer& operator=(const SerialPeer&) = delete;

    const std::string& path() const { return path_; }
    // When the bytes received since the last step end with after, reply
    // (after pauseMs, as a device that first works on it).
    void on(std::string after, std::string reply, int pauseMs = 0)
    {
        steps_.push_back({std::move(after), std::move(reply), pauseMs});
    }
    // Whenever the bytes received since the last answer end with after, reply
    // (after the script's steps; for a device that answers the same key alike).
    void always(std::string after, std::string reply) { rules_.push_back({std::move(after), std::move(reply), 0}); }
    void say(const std::string& text) { sayAfter(0, text); }  // on the line after what it is sending
    // The text put on the line pauseMs after the line falls idle (or after
    // now when it is idle already).
    void sayAfter(int pauseMs, const std::string& text);
    void silence() { line_.clear(); }  // what it was still to say, dropped
    void hangUp();                     // the master closed now: the port sees a hang-up
    void hangUpAfter(int pauseMs);     // the same, pauseMs after what is on the line
    bool scriptDone() const { return next_ >= steps_.size(); }
    long baud() const;  // the line's speed as the port set it

    void serve(long long until, int maxMs);  // reads until `until` bytes came in all (or maxMs passed)
    long long written() const { return written_; }

    // Reads what the port sent, answers and hands over what is due; returns
    // once that can be read at the port.
    void settle(const platform::PosixSerialPort& port);

    // Serving in a thread of its own, for a program in another process.
    void startServing();
    void stopServing();
    std::string receivedNow() const;  // a copy, safe while serving

    // The wait of a PosixSerialPort on this peer, with the fake clock (which
    // becomes the line's clock).
    platform::PosixSerialPort::Wait waitHook(FakeClock& clock, const platform::PosixSerialPort*& port);

    std::string received;  // every byte, in order

private:
    struct Step {
        std::string after;
        std::string reply;
        int pauseMs;
    };
    struct Due {  // a character, or the hang-up, due on the line at a time
        std::int64_t atUs;
        char byte;
        bool hangUp;
    };
    void take(char byte);
    bool answer(const Step& step);
    std::int64_t nowUs() const;
    std::int64_t lineFreeUs() const;  // when the line has sent what is queued
    void handOver();                  // everything due by now written to the master
    void pump(long long until);       // the port's `until` bytes read and answered, what is due handed over
    std::optional<std::int64_t> nextDueMs() const;
    bool portReads(int fd, const platform::PosixSerialPort* port);

    Pace pace_;
    int master_ = -1;
    int slave_ = -1;  // held so the pty lives between the port's opens
    std::string path_;
    std::vector<Step> steps_;
    std::vector<Step> rules_;
    std::deque<Due> line_;
    std::function<std::int64_t()> clockMs_;  // the fake clock, when one drives the line
    mutable std::mutex mutex_;               // received, while serving in the thread
    std::thread server_;
    std::atomic<bool> serving_{false};
    std::size_t next_ = 0;
    std::string sinceStep_;
    long long written_ = 0;
};

}  // namespace quorvel::testing
