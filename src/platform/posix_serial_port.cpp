// The serial kit on termios. Nothing here blocks: the device is opened
// non-blocking and every wait is a poll bounded by the time-out left.
#include "platform/posix_serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace quorvel::platform {

namespace {

constexpr int kStallMs = 200 * serial::kTickMs;  // a send that makes no progress this long is given up

int pollWait(int fd, short events, int ms)
{
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, ms < 0 ? 0 : ms);
    if (r <= 0) return 0;  // time passed (or a signal: the caller counts what is left)
    if ((p.revents & events) != 0) return 1;
    return -1;  // hang-up or error alone
}

speed_t speedCode(long baud)
{
    switch (baud) {
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    default: return B0;
    }
}

}  // namespace

std::string serialDevicePath(int port)
{
    std::string variable = "QUORVEL_COM" + std::to_string(port);
    if (const char* path = std::getenv(variable.c_str()); path && *path) return path;
    return "/dev/ttyS" + std::to_string(port - 1);
}

int openErrorNumber(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR: return serial::kNoDevice;
    case EACCES:
    case EPERM:
    case EROFS: return serial::kNoPermission;
    case EBUSY:
    case EWOULDBLOCK: return serial::kPortBusy;
    default: return serial::kOpenFailed;
    }
}

PosixSerialPort::PosixSerialPort(Clock& clock, Wait wait) : clock_(clock), wait_(std::move(wait))
{
    if (!wait_) wait_ = pollWait;
}

PosixSerialPort::~PosixSerialPort() { close(); }

int PosixSerialPort::open(int port, int /*receiveQueue*/, int /*sendQueue*/, int /*irq*/, int /*address*/)
{
    if (fd_ >= 0) return serial::kAlreadyOpen;
    if (port < 1) return serial::kNoSuchPort;
    if (clock_.speed() != 1) return serial::kFastClock;
    int fd = ::open(serialDevicePath(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return openErrorNumber(errno);
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return serial::kNotSerial;
    }
    // flock binds root too, where TIOCEXCL does not.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        int number = errno == EWOULDBLOCK || errno == EBUSY ? serial::kPortBusy : serial::kOpenFailed;
        ::close(fd);
        return number;
    }
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
    ::tcflush(fd, TCOFLUSH);
    fd_ = fd;
    clearReceiveQueue();  // what waited from before is stale
    return 0;
}

int PosixSerialPort::setOptions(long baud, int /*dataBits*/, int /*stopBits*/, int /*parity*/, int /*lastOption*/)
{
    if (fd_ < 0) return serial::kNotOpen;
    speed_t speed = speedCode(baud);
    if (speed == B0) return serial::kBadBaudRate;
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return serial::kOptionsRefused;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB);
    t.c_cflag |= CS8;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return serial::kOptionsRefused;
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) return serial::kOptionsRefused;
    return 0;
}

void PosixSerialPort::close()
{
    if (fd_ < 0) return;
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // the flock goes with the descriptor
    fd_ = -1;
    pending_.clear();
}

void PosixSerialPort::sendByte(std::uint8_t byte) { sendBlock(std::string_view(reinterpret_cast<char*>(&byte), 1)); }

void PosixSerialPort::sendBlock(std::string_view bytes)
{
    while (fd_ >= 0 && !bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            sent_ += n;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (wait_(fd_, POLLOUT, kStallMs) <= 0) return;  // stalled or gone: the rest is lost, as on a dead line
        } else {
            return;  // the device failed
        }
    }
}

PosixSerialPort::Arrival PosixSerialPort::receive(int waitMs)
{
    if (fd_ < 0) return Arrival::Gone;
    int ready = wait_(fd_, POLLIN, waitMs);
    if (ready < 0) return Arrival::Gone;
    if (ready == 0) return Arrival::Nothing;
    // Raw with VMIN and VTIME 0, read answers 0 once the queue is empty; a
    // device that polls ready and then has nothing to give has hung up.
    std::array<char, 512> buffer{};
    bool got = false;
    for (;;) {
        ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n > 0) {
            pending_.append(buffer.data(), static_cast<std::size_t>(n));
            received_ += n;
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (got) return Arrival::Bytes;
        if (n < 0 && errno == EAGAIN) return Arrival::Nothing;  // a readiness that went by
        return Arrival::Gone;  // 0 after a ready poll, or EIO: the far end of the line closed
    }
}

void PosixSerialPort::sleepOut(std::int64_t deadlineMs)
{
    std::int64_t left = deadlineMs - clock_.milliseconds();
    if (left > 0) clock_.sleepMs(static_cast<int>(left));
}

int PosixSerialPort::receiveByte(int& remaining)
{
    remaining = 0;
    receive(0);
    if (pending_.empty()) return serial::kNothingWaiting;
    auto byte = static_cast<unsigned char>(pending_.front());
    pending_.erase(0, 1);
    remaining = static_cast<int>(pending_.size());
    return byte;
}

bool PosixSerialPort::takeLine(std::string& text, char terminator, std::size_t limit)
{
    std::size_t room = limit - text.size();
    std::size_t end = pending_.find(terminator);
    std::size_t take = end != std::string::npos && end < room ? end + 1 : std::min(pending_.size(), room);
    text.append(pending_, 0, take);
    pending_.erase(0, take);
    return (!text.empty() && text.back() == terminator) || text.size() >= limit;  // past the limit: the next line
}

int PosixSerialPort::readLine(std::string& text, char terminator, int maxCount, int timeoutTicks)
{
    text.clear();
    const std::int64_t deadline = clock_.milliseconds() + static_cast<std::int64_t>(timeoutTicks) * serial::kTickMs;
    const auto limit = static_cast<std::size_t>(maxCount > 0 ? maxCount : 1);
    // Bytes of a line come one after another at the line's speed: each wait
    // is for the next of them, until the deadline counted from the start.
    while (!takeLine(text, terminator, limit)) {
        std::int64_t left = deadline - clock_.milliseconds();
        if (left <= 0) return serial::kTimedOut;
        if (receive(static_cast<int>(left)) == Arrival::Gone) {
            sleepOut(deadline);
            return serial::kTimedOut;
        }
    }
    return serial::kDone;
}

int PosixSerialPort::outputQueued() const
{
    int queued = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &queued) != 0) return 0;
    return queued;
}

int PosixSerialPort::waitUntilSent(int stallTicks, const std::function<bool()>& abort)
{
    int queued = outputQueued();
    std::int64_t progressAt = clock_.milliseconds();
    while (queued > 0) {
        if (abort && abort()) return serial::kAborted;
        if (clock_.milliseconds() - progressAt >= static_cast<std::int64_t>(stallTicks) * serial::kTickMs)
            return serial::kTimedOut;
        std::int64_t before = clock_.milliseconds();
        if (wait_(fd_, 0, serial::kTickMs) < 0 || clock_.milliseconds() == before) clock_.sleepMs(serial::kTickMs);
        int now = outputQueued();
        if (now < queued) progressAt = clock_.milliseconds();
        queued = now;
    }
    return serial::kDone;
}

void PosixSerialPort::clearReceiveQueue()
{
    receive(0);  // read and dropped rather than flushed, so the count of bytes received stays whole
    pending_.clear();
}

}  // namespace quorvel::platform
