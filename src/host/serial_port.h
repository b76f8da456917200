// A serial port as the program drives it: the calls of a small serial kit
// (open with queue sizes, options, send, receive, a line with a time-out,
// wait until sent, clear, close), one port at a time per object. Times are
// counted in ticks of about 55 ms (18.2 a second) on the Host clock, from
// the start of the call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorvel::platform {

namespace serial {
inline constexpr int kTickMs = 55;  // one BIOS clock tick, rounded

// Results of open and setOptions, shown as "Error #%u, could not open com
// port"; the README lists them for the operator.
inline constexpr int kNoSuchPort = 1;      // port number below 1
inline constexpr int kNoDevice = 2;        // no device at the port's path
inline constexpr int kNoPermission = 3;    // the device may not be opened (the dialout group)
inline constexpr int kPortBusy = 4;        // another program (or this one) holds the port
inline constexpr int kNotSerial = 5;       // the path is not a terminal device
inline constexpr int kOpenFailed = 6;      // any other failure of the open
inline constexpr int kAlreadyOpen = 7;     // this object has a port open already
inline constexpr int kBadBaudRate = 8;     // not one of 110 ... 19200
inline constexpr int kOptionsRefused = 9;  // the device refused the settings
inline constexpr int kNotOpen = 10;        // no port open
inline constexpr int kFastClock = 11;      // the program clock runs fast (QUORVEL_SPEED): real devices keep real time

// Results of readLine and waitUntilSent.
inline constexpr int kDone = 0;
inline constexpr int kTimedOut = -1;
inline constexpr int kAborted = -2;
inline constexpr int kNothingWaiting = -1;  // receiveByte: no byte waits
}  // namespace serial

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // 0, or a kit error number. irq and address mean nothing on this host.
    virtual int open(int port, int receiveQueue, int sendQueue, int irq, int address) = 0;
    // 8N1 and no flow control are the only framing; parity and the switch
    // options are passed through for the record. 0 or a kit error number.
    virtual int setOptions(long baud, int dataBits, int stopBits, int parity, int lastOption) = 0;
    virtual void close() = 0;
    virtual void sendByte(std::uint8_t byte) = 0;
    virtual void sendBlock(std::string_view bytes) = 0;
    // A byte 0-255, or kNothingWaiting; remaining gets how many more wait.
    virtual int receiveByte(int& remaining) = 0;
    // Reads into text until the terminator (kept at its end) or maxCount
    // characters: kDone; kTimedOut when neither came within timeoutTicks of
    // the start. text holds what came either way.
    virtual int readLine(std::string& text, char terminator, int maxCount, int timeoutTicks) = 0;
    // kDone when all sent, kTimedOut after stallTicks without progress,
    // kAborted when abort() answers true (asked between the waits).
    virtual int waitUntilSent(int stallTicks, const std::function<bool()>& abort) = 0;
    virtual void clearReceiveQueue() = 0;
};

}  // namespace quorvel::platform
