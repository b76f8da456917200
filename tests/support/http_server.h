// A small HTTP server for tests, on 127.0.0.1 at a port the system picks:
// a thread answers each GET with the canned response for its path (404 for
// any other path), one connection at a time, and closes the connection.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <thread>

namespace quorvel::testing {

struct CannedResponse {
    std::string status = "200 OK";
    std::string contentType = "text/plain";
    std::string body;
    // The Content-Length sent; larger than the body makes a truncated
    // transfer (the connection closes before the rest comes). 0: the body's size.
    std::size_t contentLength = 0;
};

class HttpServer {
public:
    explicit HttpServer(std::map<std::string, CannedResponse> responses);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool listening() const { return listener_ >= 0; }
    std::string url(const std::string& path) const;  // "http://127.0.0.1:PORT/path"

private:
    void serve();
    void answer(int connection) const;

    std::map<std::string, CannedResponse> responses_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace quorvel::testing
