/*
 * Carries a line-based dialogue over one TCP socket: each request line goes out whole, and its
 * answer lines come back under a single deadline. Opening resolves the host and tries its
 * addresses in turn; asking then needs that open socket and does not reconnect by itself. Bytes
 * received past a line end wait in a buffer for the next read. Once a request fails on an open
 * socket the socket is closed, so a late answer cannot be taken for the next one, and the caller
 * must open again.
 */
#include "platform/tcp_line_link.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/driver_socket.h"

namespace quorvel::platform {

namespace {

constexpr std::size_t kMaxAnswerLine = 256;
// More than this for one answer is not an answer: a peer that floods the
// link costs one short read, not the whole time-out.
constexpr std::size_t kMaxAnswerBytes = 2048;

}  // namespace

// The last colon divides the text, so "::1:4532" gives host "::1" and port "4532", while "4532"
// alone gives localhost. Both outputs are overwritten even when the result is false.
bool splitHostPort(const std::string& text, std::string& host, std::string& port)
{
    std::size_t colon = text.rfind(':');
    host = colon == std::string::npos ? "localhost" : text.substr(0, colon);
    port = colon == std::string::npos ? text : text.substr(colon + 1);
    if (host.empty() || port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    return true;
}

TcpLineLink::TcpLineLink(std::string host, std::string port, int timeoutMs)
    : host_(std::move(host)), port_(std::move(port)), timeoutMs_(timeoutMs)
{
}

TcpLineLink::~TcpLineLink() { close(); }

void TcpLineLink::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

bool TcpLineLink::open()
{
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found) != 0) return false;
    // Stops at the first address that connects. The time-out applies to each address, so two
    // silent ones at 500 ms take about a second.
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        bool done = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!done && errno == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            // A socket also turns writable when its connection attempt fails; SO_ERROR tells the
            // two apart.
            done = poll(&waiting, 1, timeoutMs_) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                   error == 0;
        }
        if (done)
            fd_ = fd;
        else
            ::close(fd);
    }
    freeaddrinfo(found);
    return fd_ >= 0;
}

bool TcpLineLink::readLine(std::string& line, std::int64_t deadline)
{
    while (true) {
        std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            // A 300-byte line is cut to 256, but the erase below runs through its line end, so the
            // next line starts whole.
            line = pending_.substr(0, std::min(end, kMaxAnswerLine));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending_.erase(0, end + 1);
            return true;
        }
        if (pending_.size() > kMaxAnswerLine) pending_.clear();  // junk without line ends
        // Recomputed on each pass, so a peer that trickles bytes cannot stretch the deadline.
        int left = static_cast<int>(deadline - monotonicMs());
        pollfd waiting{fd_, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, left) != 1) return false;
        char buffer[512];
        ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        received_ += static_cast<std::size_t>(got);
        if (received_ > kMaxAnswerBytes) return false;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

bool TcpLineLink::ask(const std::string& line, int lines, std::vector<std::string>& answer)
{
    answer.clear();
    if (fd_ < 0) return false;
    // The daemons speak only when asked: bytes already waiting (a late
    // answer, a peer that floods the link) or the peer's end put the
    // link out of step.
    char early = 0;
    ssize_t waiting = recv(fd_, &early, 1, MSG_DONTWAIT | MSG_PEEK);
    if (waiting >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        close();
        return false;
    }
    pending_.clear();
    received_ = 0;
    std::string out = line + "\n";
    // A partial send counts as failure, since the peer would hold half a request. MSG_NOSIGNAL
    // makes a broken connection an error here instead of a SIGPIPE.
    if (send(fd_, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(out.size())) {
        close();
        return false;
    }
    std::int64_t deadline = monotonicMs() + timeoutMs_;
    while (static_cast<int>(answer.size()) < lines) {
        std::string got;
        if (!readLine(got, deadline)) {
            close();
            return false;
        }
        answer.push_back(got);
        // A line starting with RPRT ends the answer early, so true can come with fewer lines than
        // asked for.
        if (got.rfind("RPRT", 0) == 0) break;
    }
    return true;
}

}  // namespace quorvel::platform
