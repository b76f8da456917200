// The serial kit on a POSIX terminal device: raw 8N1 without flow control,
// non-blocking, every wait asleep in poll and counted on the Host clock.
// Port n is the device named by QUORVEL_COM<n> when that is set (a USB
// adapter, a pty), else /dev/ttyS<n-1>. The port is held exclusively
// (TIOCEXCL) and locked with flock, which other serial programs respect. A
// device that hangs up or fails (an unplugged adapter) reads as silence
// that lasts the whole time-out.
#pragma once

#include <functional>
#include <string>

#include "host/clock.h"
#include "host/serial_port.h"

namespace quorvel::platform {

// The device path of port n.
std::string serialDevicePath(int port);
// The kit error number for a failed open(2) of the device.
int openErrorNumber(int errnoValue);

class PosixSerialPort : public SerialPort {
public:
    // Waits until fd is ready for events or ms have passed; >0 ready, 0 the
    // time passed, <0 the device failed. poll(2) unless a test replaces it.
    using Wait = std::function<int(int fd, short events, int ms)>;

    explicit PosixSerialPort(Clock& clock, Wait wait = {});
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    int open(int port, int receiveQueue, int sendQueue, int irq, int address) override;
    int setOptions(long baud, int dataBits, int stopBits, int parity, int lastOption) override;
    void close() override;
    void sendByte(std::uint8_t byte) override;
    void sendBlock(std::string_view bytes) override;
    int receiveByte(int& remaining) override;
    int readLine(std::string& text, char terminator, int maxCount, int timeoutTicks) override;
    int waitUntilSent(int stallTicks, const std::function<bool()>& abort) override;
    void clearReceiveQueue() override;

    long long bytesSent() const { return sent_; }          // handed to the device since construction
    long long bytesReceived() const { return received_; }  // read from the device, taken or dropped
    bool isOpen() const { return fd_ >= 0; }

private:
    enum class Arrival { Bytes, Nothing, Gone };
    // Waits up to waitMs for bytes and reads every one that waits into pending_.
    Arrival receive(int waitMs);
    // Moves pending_ into text up to the terminator or limit: whether the line is whole.
    bool takeLine(std::string& text, char terminator, std::size_t limit);
    void sleepOut(std::int64_t deadlineMs);
    int outputQueued() const;

    Clock& clock_;
    Wait wait_;
    int fd_ = -1;
    std::string pending_;  // received, not yet taken
    long long sent_ = 0;
    long long received_ = 0;
};

}  // namespace quorvel::platform
