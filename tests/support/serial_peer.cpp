#include "support/serial_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace quorvel::testing {

SerialPeer::SerialPeer()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) std::abort();
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
}

SerialPeer::~SerialPeer()
{
    stopServing();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

void SerialPeer::say(const std::string& text)
{
    std::string_view rest = text;
    while (master_ >= 0 && !rest.empty()) {
        ssize_t n = ::write(master_, rest.data(), rest.size());
        if (n <= 0) {
            pollfd p{master_, POLLOUT, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            continue;
        }
        written_ += n;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

void SerialPeer::hangUp()
{
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
}

bool SerialPeer::answer(const Step& step)
{
    if (sinceStep_.size() < step.after.size() ||
        sinceStep_.compare(sinceStep_.size() - step.after.size(), step.after.size(), step.after) != 0)
        return false;
    sinceStep_.clear();
    say(step.reply);
    return true;
}

void SerialPeer::take(char byte)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received.push_back(byte);
    }
    sinceStep_.push_back(byte);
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
        while (serving_) serve(-1, 50);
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
        if (until >= 0 && static_cast<long long>(received.size()) >= until) return;
        auto spent = std::chrono::steady_clock::now() - start;
        int left = maxMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count());
        if (left <= 0) return;
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, left);  // bytes on their way through the pty
    }
}

void SerialPeer::settle(const platform::PosixSerialPort& port)
{
    serve(port.bytesSent(), 2000);
    if (slave_ < 0 || written_ <= port.bytesReceived()) return;
    pollfd p{slave_, POLLIN, 0};  // the port's own input queue, seen through the peer's descriptor
    ::poll(&p, 1, 2000);
}

platform::PosixSerialPort::Wait SerialPeer::waitHook(FakeClock& clock, const platform::PosixSerialPort*& port)
{
    return [this, &clock, &port](int fd, short events, int ms) {
        serve(port ? port->bytesSent() : 0, 2000);
        if ((events & POLLOUT) != 0) return 1;
        if ((events & POLLIN) != 0 && port && written_ > port->bytesReceived()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) > 0) return (p.revents & POLLIN) != 0 ? 1 : -1;
        }
        pollfd p{fd, events, 0};
        int ready = ::poll(&p, 1, 0);
        if (ready > 0 && (p.revents & events) != 0) return 1;
        if (ready > 0) return -1;  // hung up
        clock.advanceMs(ms);
        return 0;
    };
}

}  // namespace quorvel::testing
