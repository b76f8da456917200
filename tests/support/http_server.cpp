// The test HTTP server; see http_server.h.
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace quorvel::testing {

namespace {

// Serves canned responses on the loopback address from one background thread. The constructor
// opens the listening socket and starts serve(), which takes one connection at a time: answer()
// reads the request, looks up its path and sends the response, and the connection is closed before
// the next is accepted. The destructor stops the loop, waits for the thread and then closes the
// listener.
bool sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // hung up into an error return instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The path of "GET /path HTTP/1.1", without the leading "/".
std::string requestedPath(int fd)
{
    std::string request;
    char block[1024];
    // The headers may arrive in pieces, so reading goes on to the blank line; the size limit stops
    // a request that never sends one.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        ssize_t n = ::recv(fd, block, sizeof block, 0);
        if (n <= 0) break;
        request.append(block, static_cast<std::size_t>(n));
    }
    std::size_t start = request.find(" /");
    if (start == std::string::npos) return "";
    std::size_t end = request.find(' ', start + 2);
    // For "GET /a/b.txt HTTP/1.1", start is 3 and end is 12, so 7 characters from position 5 give
    // "a/b.txt".
    return request.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

}  // namespace

HttpServer::HttpServer(std::map<std::string, CannedResponse> responses) : responses_(std::move(responses))
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname, after bind, reads back the number that
    // url() needs.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return;
    }
    // Set before the thread starts, since serve() uses it at once.
    listener_ = fd;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

HttpServer::~HttpServer()
{
    if (listener_ < 0) return;
    // Set before the shutdown, so that when accept fails the loop finds it true and returns.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);  // wakes the accept
    thread_.join();
    ::close(listener_);
}

std::string HttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

void HttpServer::serve()
{
    while (!stopping_) {
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (stopping_) return;
            continue;
        }
        answer(connection);
        ::close(connection);
    }
}

void HttpServer::answer(int connection) const
{
    auto found = responses_.find(requestedPath(connection));
    CannedResponse notFound{"404 Not Found", "text/html", "<html><body>404 Not Found</body></html>\n", 0};
    const CannedResponse& response = found == responses_.end() ? notFound : found->second;
    // A nonzero contentLength replaces the real size: 100 with a 10-byte body promises 100 bytes
    // and closes after 10, which the client sees as a cut-off transfer.
    std::size_t length = response.contentLength != 0 ? response.contentLength : response.body.size();
    std::string head = "HTTP/1.1 " + response.status + "\r\nContent-Type: " + response.contentType +
                       "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    // The body is skipped when the head could not be sent.
    sendAll(connection, head) && sendAll(connection, response.body);
}

}  // namespace quorvel::testing
