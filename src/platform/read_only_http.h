// A small read-only HTTP server: a fixed table of paths, each answered by a
// function, for GET and HEAD only; nothing in a request ever reaches a file.
// It holds its callers to fixed bounds: the request line and headers
// together (kMaxRequestHead bytes; no body is ever read), the connections
// open at once (kMaxConnections; more are told 503 and closed at once), the
// time a client may take (kClientTimeoutSeconds for each read and write),
// and one request per connection.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quorvel::platform {

inline constexpr std::size_t kMaxRequestHead = 16 * 1024;
inline constexpr int kMaxConnections = 16;
inline constexpr int kHttpWorkers = 2;
inline constexpr int kClientTimeoutSeconds = 5;

struct HttpAnswer {
    std::string contentType;
    std::string body;
};
using HttpRoutes = std::map<std::string, std::function<HttpAnswer()>>;

// "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:80": false when it is none of
// these forms or the port is outside 0 to 65535.
bool parseListenAddress(std::string_view text, std::string& address, int& port);
// True for 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackAddress(const std::string& address);

class ReadOnlyHttpServer {
public:
    explicit ReadOnlyHttpServer(HttpRoutes routes);
    ~ReadOnlyHttpServer();
    ReadOnlyHttpServer(const ReadOnlyHttpServer&) = delete;
    ReadOnlyHttpServer& operator=(const ReadOnlyHttpServer&) = delete;

    // Binds the address; port 0 takes one the system picks. The port bound,
    // or -1 when it could not be bound.
    int bind(const std::string& address, int port);
    // Answers requests until stop() (from another thread); false when the
    // listening socket failed.
    bool serve();
    void stop();

private:
    class Server;
    std::unique_ptr<Server> server_;
    std::atomic<bool> stopping_{false}, serveEnded_{false};
};

}  // namespace quorvel::platform
