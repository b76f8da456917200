// LineLink over TCP.
#pragma once

#include <string>

#include "host/line_link.h"

namespace quorvel::platform {

class TcpLineLink : public LineLink {
public:
    TcpLineLink(std::string host, std::string port, int timeoutMs = 500);
    ~TcpLineLink() override;
    TcpLineLink(const TcpLineLink&) = delete;
    TcpLineLink& operator=(const TcpLineLink&) = delete;

    bool connected() const override { return fd_ >= 0; }
    bool open() override;
    void close() override;
    bool ask(const std::string& line, int lines, std::vector<std::string>& answer) override;
    std::string name() const override { return host_ + ":" + port_; }

private:
    bool readLine(std::string& line, std::int64_t deadline);

    std::string host_, port_;
    int timeoutMs_;
    int fd_ = -1;
    std::string pending_;       // bytes received after the last whole line
    std::size_t received_ = 0;  // bytes received for the answer under way
};

// "host:port" (or a port alone, on localhost); false when malformed.
bool splitHostPort(const std::string& text, std::string& host, std::string& port);

}  // namespace quorvel::platform
