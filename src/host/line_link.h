// A line-oriented link to another program's network service (Hamlib's
// rotctld and rigctld): one command line out, its answer lines back, every
// step bounded in time.
#pragma once

#include <string>
#include <vector>

namespace quorvel::platform {

class LineLink {
public:
    virtual ~LineLink() = default;
    virtual bool connected() const = 0;
    virtual bool open() = 0;  // connects; false when the service is not there
    virtual void close() = 0;
    // Sends the line (a line feed is added) and reads answer lines until
    // `lines` came or one begins with "RPRT" (Hamlib's result line). False,
    // and closed, when the link failed or the answer did not come in time.
    virtual bool ask(const std::string& line, int lines, std::vector<std::string>& answer) = 0;
    virtual std::string name() const = 0;  // "host:port", for log lines
};

}  // namespace quorvel::platform
