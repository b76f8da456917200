// The read-only HTTP server on cpp-httplib; see read_only_http.h.
//
// httplib reads a request head through the Stream it is handed and keeps a
// connection's header lines without a bound of its own; here every
// connection gets a stream that stops reading at kMaxRequestHead bytes
// (httplib then answers 400), and connections beyond kMaxConnections are
// turned away before they take a worker.
#include "platform/read_only_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <httplib.h>

namespace quorvel::platform {

namespace {

constexpr std::size_t kMaxDrained = 4u << 20;  // what a rejected client may still send, bytes
constexpr int kDrainMs = 2000;

// Set while the accepting thread turns a connection away itself.
thread_local bool turningAway = false;

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd waiting{fd, events, 0};
    while (true) {
        int ready = ::poll(&waiting, 1, timeoutMs);
        if (ready >= 0) return ready == 1;
        if (errno != EINTR) return false;
    }
}

void socketAddress(int fd, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    sockaddr* any = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(fd, any, &length) : ::getsockname(fd, any, &length)) != 0) return;
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// One connection's socket, read through a buffer and at most kMaxRequestHead bytes in all.
class BoundedStream : public httplib::Stream {
public:
    explicit BoundedStream(int fd) : fd_(fd) {}

    bool is_readable() const override { return next_ < filled_ || waitFor(fd_, POLLIN, kTimeoutMs); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, kTimeoutMs); }
    ssize_t read(char* into, std::size_t size) override
    {
        if (next_ == filled_ && !fill()) return -1;
        std::size_t count = std::min(size, filled_ - next_);
        std::memcpy(into, buffer_ + next_, count);
        next_ += count;
        return static_cast<ssize_t>(count);
    }
    ssize_t write(const char* from, std::size_t size) override
    {
        std::size_t sent = 0;
        while (sent < size) {
            if (!waitFor(fd_, POLLOUT, kTimeoutMs)) return -1;
            ssize_t count = ::send(fd_, from + sent, size - sent, MSG_NOSIGNAL);
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (count <= 0) return -1;
            sent += static_cast<std::size_t>(count);
            wrote_ = true;
        }
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { socketAddress(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { socketAddress(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

    bool overBudget() const { return left_ == 0; }
    bool wrote() const { return wrote_; }

private:
    static constexpr int kTimeoutMs = kClientTimeoutSeconds * 1000;

    bool fill()
    {
        if (left_ == 0 || !waitFor(fd_, POLLIN, kTimeoutMs)) return false;
        ssize_t got = ::recv(fd_, buffer_, std::min(sizeof buffer_, left_), 0);
        if (got <= 0) return false;
        left_ -= static_cast<std::size_t>(got);
        next_ = 0;
        filled_ = static_cast<std::size_t>(got);
        return true;
    }

    int fd_;
    char buffer_[4096];
    std::size_t next_ = 0, filled_ = 0;
    std::size_t left_ = kMaxRequestHead;
    bool wrote_ = false;
};

// After an answer to a request that was not read whole: the rest the client
// sends is read and dropped for a while, so that closing does not reset the
// connection before the client has read the answer.
void closeAfterAnswer(int fd, bool unreadInput)
{
    ::shutdown(fd, SHUT_WR);
    if (unreadInput) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainMs);
        std::size_t drained = 0;
        char sink[8192];
        while (drained < kMaxDrained) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !waitFor(fd, POLLIN, static_cast<int>(left.count()))) break;
            ssize_t got = ::recv(fd, sink, sizeof sink, 0);
            if (got <= 0) break;
            drained += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
}

// The workers, with the count of connections open; one more than the bound
// is answered 503 by the accepting thread itself and closed.
class BoundedQueue : public httplib::TaskQueue {
public:
    explicit BoundedQueue(std::atomic<int>& open) : pool_(kHttpWorkers), open_(open) {}
    void enqueue(std::function<void()> work) override
    {
        if (open_.fetch_add(1) >= kMaxConnections) {
            open_.fetch_sub(1);
            turningAway = true;
            work();
            turningAway = false;
            return;
        }
        pool_.enqueue(std::move(work));
    }
    void shutdown() override { pool_.shutdown(); }

private:
    httplib::ThreadPool pool_;
    std::atomic<int>& open_;
};

const char* reason(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    default: return "Error";
    }
}

const char* kHeadTooLarge =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain\r\nContent-Length: 16\r\n"
    "Connection: close\r\n\r\nRequest too long\n";

const char* kTurnedAway =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 5\r\nConnection: "
    "close\r\n\r\nBusy\n";

}  // namespace

class ReadOnlyHttpServer::Server : public httplib::Server {
public:
    explicit Server(HttpRoutes routes) : routes_(std::move(routes))
    {
        new_task_queue = [this] { return new BoundedQueue(open_); };
        set_default_headers({{"Content-Security-Policy",
                              "default-src 'none'; style-src 'unsafe-inline'; img-src data:; base-uri 'none'; "
                              "form-action 'none'; frame-ancestors 'none'"},
                             {"X-Content-Type-Options", "nosniff"},
                             {"Referrer-Policy", "no-referrer"},
                             {"Cache-Control", "no-store"}});
        set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
            return HandlerResponse::Handled;
        });
        set_error_handler([](const httplib::Request&, httplib::Response& response) {
            if (response.body.empty())
                response.set_content(std::to_string(response.status) + " " + reason(response.status) + "\n",
                                     "text/plain");
        });
    }

private:
    void answer(const httplib::Request& request, httplib::Response& response) const
    {
        if (request.target.find("..") != std::string::npos || request.path.find("..") != std::string::npos) {
            response.status = 400;
            return;
        }
        if (request.method != "GET" && request.method != "HEAD") {
            response.status = 405;
            response.set_header("Allow", "GET, HEAD");
            return;
        }
        auto route = routes_.find(request.path);
        if (route == routes_.end()) {
            response.status = 404;
            return;
        }
        HttpAnswer found = route->second();
        response.status = 200;
        response.set_content(found.body, found.contentType.c_str());
    }

    bool process_and_close_socket(socket_t sock) override
    {
        if (turningAway) {
            ::send(sock, kTurnedAway, std::strlen(kTurnedAway), MSG_DONTWAIT | MSG_NOSIGNAL);
            closeAfterAnswer(sock, false);
            return true;
        }
        BoundedStream stream(sock);
        bool closed = false;
        bool answered = process_request(stream, true, closed, [](httplib::Request&) {});
        // A request line longer than the whole head's bound ends httplib's reading without an answer.
        if (!stream.wrote() && stream.overBudget()) stream.write(kHeadTooLarge, std::strlen(kHeadTooLarge));
        closeAfterAnswer(sock, stream.overBudget() || !answered);
        open_.fetch_sub(1);
        return answered;
    }

    HttpRoutes routes_;
    std::atomic<int> open_{0};
};

bool parseListenAddress(std::string_view text, std::string& address, int& port)
{
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
    std::string_view host = text.substr(0, colon), digits = text.substr(colon + 1);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        return false;  // an IPv6 address takes brackets
    }
    if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int value = std::stoi(std::string(digits));
    if (value > 65535) return false;
    address = std::string(host);
    port = value;
    return true;
}

bool isLoopbackAddress(const std::string& address)
{
    if (address == "localhost" || address == "::1") return true;
    in_addr v4{};
    return ::inet_pton(AF_INET, address.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

ReadOnlyHttpServer::ReadOnlyHttpServer(HttpRoutes routes) : server_(std::make_unique<Server>(std::move(routes))) {}

ReadOnlyHttpServer::~ReadOnlyHttpServer() = default;

int ReadOnlyHttpServer::bind(const std::string& address, int port)
{
    if (port == 0) return server_->bind_to_any_port(address);
    return server_->bind_to_port(address, port) ? port : -1;
}

bool ReadOnlyHttpServer::serve()
{
    bool served = stopping_ || server_->listen_after_bind();
    serveEnded_ = true;
    return served;
}

void ReadOnlyHttpServer::stop()
{
    // httplib's stop does nothing before the listening has begun: a stop that
    // comes that early waits for it to begin, or for serve to see the flag.
    stopping_ = true;
    while (!server_->is_running() && !serveEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
}

}  // namespace quorvel::platform
