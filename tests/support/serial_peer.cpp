/*
 * Plays a device on a pseudo-terminal: bytes read from the master go through take(), which matches
 * them against the script and then the rules, and replies wait in line_ with a due time until
 * handOver() writes them back. Time comes from nowUs(), which follows the fake clock once
 * waitHook() has been called and the steady clock otherwise. With waitHook() and settle() the work
 * is done in the caller's thread, while startServing() loops over the same steps in its own. The
 * mutex guards received but not the script or the queue, so the script must be complete before
 * that thread starts.
 */
#include "support/serial_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace quorvel::testing {

namespace {

constexpr int kBitsPerCharacter = 10;  // start, 8 data bits, stop

long speedBaud(speed_t speed)
{
    struct Rate {
        speed_t code;
        long baud;
    };
    // speed_t holds codes that need not equal the bit rate, hence the table; a speed outside it
    // counts as 9600.
    for (Rate r : {Rate{B110, 110}, Rate{B150, 150}, Rate{B300, 300}, Rate{B600, 600}, Rate{B1200, 1200},
                   Rate{B2400, 2400}, Rate{B4800, 4800}, Rate{B9600, 9600}, Rate{B19200, 19200}, Rate{B38400, 38400}})
        if (r.code == speed) return r.baud;
    return 9600;
}

}  // namespace

SerialPeer::SerialPeer(Pace pace) : pace_(pace)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) std::abort();
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Raw mode turns off echo and line-end translation; with echo on, replies written to the
    // master would come back as if the port had sent them.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
}

SerialPeer::~SerialPeer()
{
    // The serving thread uses the descriptors, so it is joined before they are closed.
    stopServing();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

long SerialPeer::baud() const
{
    termios t{};
    if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return 9600;
    return speedBaud(::cfgetospeed(&t));
}

std::int64_t SerialPeer::nowUs() const
{
    if (clockMs_) return clockMs_() * 1000;
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(since).count();
}

std::int64_t SerialPeer::lineFreeUs() const
{
    std::int64_t now = nowUs();
    return line_.empty() ? now : std::max(now, line_.back().atUs);
}

void SerialPeer::sayAfter(int pauseMs, const std::string& text)
{
    std::int64_t at = lineFreeUs() + static_cast<std::int64_t>(pauseMs) * 1000;
    // At 1200 baud a character takes 10 * 1000000 / 1200 = 8333 us, so three characters on an idle
    // line without a pause fall due 8333, 16666 and 24999 us from now.
    std::int64_t characterUs = pace_ == Pace::Instant ? 0 : kBitsPerCharacter * 1000000LL / baud();
    for (char byte : text) line_.push_back({at += characterUs, byte, false});
    handOver();
}

void SerialPeer::hangUpAfter(int pauseMs)
{
    line_.push_back({lineFreeUs() + static_cast<std::int64_t>(pauseMs) * 1000, 0, true});
    handOver();
}

void SerialPeer::handOver()
{
    std::int64_t now = nowUs();
    std::string due;
    // Stops at a hang-up, so characters queued ahead of it are written before the descriptors are
    // closed below.
    while (!line_.empty() && line_.front().atUs <= now && !line_.front().hangUp) {
        due.push_back(line_.front().byte);
        line_.pop_front();
    }
    std::string_view rest = due;
    while (master_ >= 0 && !rest.empty()) {
        ssize_t n = ::write(master_, rest.data(), rest.size());
        if (n <= 0) {  // the pty's queue is full: wait for the port to read
            pollfd p{master_, POLLOUT, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            continue;
        }
        written_ += n;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (!line_.empty() && line_.front().atUs <= now && line_.front().hangUp) hangUp();
}

void SerialPeer::hangUp()
{
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
    line_.clear();
}

std::optional<std::int64_t> SerialPeer::nextDueMs() const
{
    if (line_.empty()) return std::nullopt;
    // Rounded up: a character due at 8333 us gives 9 ms, while 8 ms would move the fake clock
    // short of it and handOver() would write nothing.
    return (line_.front().atUs + 999) / 1000;
}

bool SerialPeer::answer(const Step& step)
{
    if (sinceStep_.size() < step.after.size() ||
        sinceStep_.compare(sinceStep_.size() - step.after.size(), step.after.size(), step.after) != 0)
        return false;
    sinceStep_.clear();
    sayAfter(step.pauseMs, step.reply);
    return true;
}

void SerialPeer::take(char byte)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received.push_back(byte);
    }
    sinceStep_.push_back(byte);
    // A rule's answer clears sinceStep_ as well: with a step waiting for AB and a rule on A, the
    // rule takes the A, and a following B alone no longer completes the step.
    if (next_ < steps_.size() && answer(steps_[next_])) {
        ++next_;
        return;
    }
    for (const Step& rule : rules_) {
        if (answer(rule)) return;
    }
}

void SerialPeer::startServing()
{
    serving_ = true;
    server_ = std::thread([this] {
        while (serving_) {
            std::int64_t waitMs = 50;  // woken by the port's bytes, or when a character is due
            if (auto due = nextDueMs()) waitMs = std::clamp<std::int64_t>(*due - nowUs() / 1000, 0, 50);
            serve(-1, static_cast<int>(waitMs));
            handOver();
        }
    });
}

void SerialPeer::stopServing()
{
    serving_ = false;
    if (server_.joinable()) server_.join();
}

std::string SerialPeer::receivedNow() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received;
}

void SerialPeer::serve(long long until, int maxMs)
{
    auto start = std::chrono::steady_clock::now();
    std::array<char, 512> buffer{};
    while (master_ >= 0) {
        ssize_t n = ::read(master_, buffer.data(), buffer.size());
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) take(buffer[static_cast<std::size_t>(i)]);
            continue;
        }
        // Checked only once a read brings nothing, so bytes beyond until are answered too; a
        // negative until leaves maxMs as the limit.
        if (until >= 0 && static_cast<long long>(received.size()) >= until) return;
        auto spent = std::chrono::steady_clock::now() - start;
        int left = maxMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count());
        if (left <= 0) return;
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, left);  // bytes on their way through the pty
    }
}

void SerialPeer::pump(long long until)
{
    serve(until, 2000);
    handOver();
}

bool SerialPeer::portReads(int fd, const platform::PosixSerialPort* port)
{
    // When written_ is not above the port's count, the port has read everything and there is
    // nothing to wait for.
    if (!port || written_ <= port->bytesReceived()) return false;
    pollfd p{fd, POLLIN, 0};  // on their way through the pty
    return ::poll(&p, 1, 2000) > 0 && (p.revents & POLLIN) != 0;
}

void SerialPeer::settle(const platform::PosixSerialPort& port)
{
    pump(port.bytesSent());
    if (slave_ < 0 || written_ <= port.bytesReceived()) return;
    pollfd p{slave_, POLLIN, 0};  // the port's own input queue, seen through the peer's descriptor
    ::poll(&p, 1, 2000);
}

platform::PosixSerialPort::Wait SerialPeer::waitHook(FakeClock& clock, const platform::PosixSerialPort*& port)
{
    clockMs_ = [&clock] { return clock.milliseconds(); };
    return [this, &clock, &port](int fd, short events, int ms) {
        pump(port ? port->bytesSent() : 0);
        if ((events & POLLOUT) != 0) return 1;
        bool reading = (events & POLLIN) != 0;
        if (reading && portReads(fd, port)) return 1;
        std::optional<std::int64_t> due = nextDueMs();
        // With the clock at 1000 and a 20 ms wait, a character due at 1009 moves the clock to
        // 1009; with one due at 1030 and nothing else ready, it moves to 1020.
        bool arrives = reading && due && *due <= clock.milliseconds() + ms;
        if (arrives) {
            clock.advanceTo(*due);  // the next character's stop bit
            handOver();
            if (portReads(fd, port)) return 1;
        }
        pollfd p{fd, events, 0};
        int ready = ::poll(&p, 1, 0);
        if (ready > 0) return (p.revents & events) != 0 ? 1 : -1;  // -1: hung up
        if (!arrives) clock.advanceMs(ms);
        return 0;
    };
}

}  // namespace quorvel::testing
