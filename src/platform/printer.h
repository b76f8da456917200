// The printer stream that the path listing writes to. QUORVEL_PRINTER names
// either a command that receives the text on its standard input (default
// "lpr"; split at blanks and started directly, never through a shell) or,
// when it starts with ">", a file the text is appended to.
#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>

namespace quorvel::platform {

class Printer {
public:
    virtual ~Printer() = default;
    // Starts one print job. False, with a short operator-readable reason,
    // when the printer cannot be opened.
    virtual bool open(std::string* why) = 0;
    // Text goes out as given (the listing brings its own CR LF). After a
    // failed write the rest of the job is dropped and close reports it.
    virtual void write(std::string_view text) = 0;
    // Ends the job: the file is closed, or the command gets the end of its
    // input and is waited for. False, with a reason, when the job failed.
    virtual bool close(std::string* why) = 0;
};

inline constexpr std::string_view kDefaultPrinterCommand = "lpr";

// The printer QUORVEL_PRINTER names; unset or empty gives the default command.
std::string configuredPrinter();

class PrinterStream : public Printer {
public:
    explicit PrinterStream(std::string target) : target_(std::move(target)) {}
    ~PrinterStream() override;
    PrinterStream(const PrinterStream&) = delete;
    PrinterStream& operator=(const PrinterStream&) = delete;

    bool open(std::string* why) override;
    void write(std::string_view text) override;
    bool close(std::string* why) override;
    const std::string& target() const { return target_; }

private:
    bool openFile(const std::string& path, std::string* why);
    bool startCommand(std::string* why);
    void abandon();

    std::string target_;
    int fd_ = -1;         // file or pipe to the command; -1 when no job is open
    pid_t child_ = -1;    // the printer command; -1 for the file form
    int writeError_ = 0;  // errno of the first failed write of this job; 0 none
};

}  // namespace quorvel::platform
