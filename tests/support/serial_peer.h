// A device on the far end of a serial port for tests: a pseudo-terminal
// whose slave path the port opens (through QUORVEL_COM<n> or directly). It
// plays a script of (what it waits for, what it answers) steps, records
// every byte it receives, and falls silent when the script ends or is
// silenced; hangUp() plays an unplugged adapter.
//
// The peer answers inside the port's waits (waitHook), in the test's own
// thread: a wait first lets the peer read every byte the port has sent and
// answer, and only when nothing of the peer's is still on its way does the
// fake clock move on by the whole wait. Replies are thus never late and no
// test waits on the wall clock for a time-out.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix_serial_port.h"
#include "support/fakes.h"

namespace quorvel::testing {

class SerialPeer {
public:
    SerialPeer();
    ~SerialPeer();
    SerialPeer(const SerialPeer&) = delete;
    SerialPeer& operator=(const SerialPeer&) = delete;

    const std::string& path() const { return path_; }
    // When the bytes received since the last step end with after, reply.
    void on(std::string after, std::string reply) { steps_.push_back({std::move(after), std::move(reply)}); }
    // Whenever the bytes received since the last answer end with after, reply
    // (after the script's steps; for a device that answers the same key alike).
    void always(std::string after, std::string reply) { rules_.push_back({std::move(after), std::move(reply)}); }
    void say(const std::string& text);  // written now
    void hangUp();                      // the master closed: the port sees a hang-up
    bool scriptDone() const { return next_ >= steps_.size(); }

    void serve(long long until, int maxMs);  // reads until `until` bytes came in all (or maxMs passed)
    long long written() const { return written_; }

    // Reads what the port sent and answers; returns once the answers can be read at the port.
    void settle(const platform::PosixSerialPort& port);

    // Serving in a thread of its own, for a program in another process.
    void startServing();
    void stopServing();
    std::string receivedNow() const;  // a copy, safe while serving

    // The wait of a PosixSerialPort on this peer, with the fake clock.
    platform::PosixSerialPort::Wait waitHook(FakeClock& clock, const platform::PosixSerialPort*& port);

    std::string received;  // every byte, in order

private:
    struct Step {
        std::string after;
        std::string reply;
    };
    void take(char byte);
    bool answer(const Step& step);

    int master_ = -1;
    int slave_ = -1;  // held so the pty lives between the port's opens
    std::string path_;
    std::vector<Step> steps_;
    std::vector<Step> rules_;
    mutable std::mutex mutex_;  // received, while serving in the thread
    std::thread server_;
    std::atomic<bool> serving_{false};
    std::size_t next_ = 0;
    std::string sinceStep_;
    long long written_ = 0;
};

}  // namespace quorvel::testing
