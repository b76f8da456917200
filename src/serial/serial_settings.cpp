/*
 * Supplies the groundwork for talking to a port: settings picked from the configuration, the baud
 * rate check, reply timeouts and coloured message boxes. Opening runs in two steps, open and then
 * options, and a failure in either shows a timed box and hands back the error number.
 */
#include "serial/serial_settings.h"

namespace quorvel::serial {

namespace {
constexpr int kReceiveQueue = 2048, kSendQueue = 1024;
constexpr int kBlue = 1, kLightRed = 12, kYellow = 14, kBoxMs = 2000;
}  // namespace

PortSettings trakBoxPortSettings(const Config& config)
{
    // Values are matched by position, so their order must follow the fields of PortSettings;
    // address comes before interrupt here but after it in the open call.
    return {config.tbcommPort, config.tbbaudRate, config.tbcpAddress, config.tbcpInterrupt};
}

PortSettings terminalPortSettings(const Config& config)
{
    return {config.commPort, config.baudRate, config.cpAddress, config.cpInterrupt};
}

bool supportedBaudRate(long baud)
{
    switch (baud) {
    case 110:
    case 150:
    case 300:
    case 600:
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 19200: return true;
    default: return false;
    }
}

int replyTimeoutTicks(long baud)
{
    if (baud >= 19200) return 9;
    if (baud <= 0) return 18;
    // The division is done first, in whole numbers: 110 baud gives 87, so 1566 ticks; 19200 would
    // give 0, hence its own case above.
    return static_cast<int>(18 * (9600 / baud));
}

void errorBox(platform::Host& host, const console::ConsoleStyle& style, std::string_view text, int mode)
{
    console::messageBox(host, style, text, mode, kBlue, kLightRed, kBoxMs);
}

void noticeBox(platform::Host& host, const console::ConsoleStyle& style, std::string_view text, int mode)
{
    console::messageBox(host, style, text, mode, kBlue, kYellow, kBoxMs);
}

void unsupportedBaudBox(platform::Host& host, const console::ConsoleStyle& style, long baud)
{
    errorBox(host, style, console::formatLine("Error, %u not a supported baud rate", static_cast<unsigned>(baud)),
             console::kMessageTimed);
}

int openSerialPort(platform::Host& host, const console::ConsoleStyle& style, const PortSettings& settings)
{
    platform::SerialPort* port = host.serial;
    int error = port ? port->open(settings.port, kReceiveQueue, kSendQueue, settings.interrupt, settings.address)
                     : platform::serial::kNoDevice;
    if (error != 0) {
        errorBox(host, style, console::formatLine("Error #%u, could not open com port", static_cast<unsigned>(error)),
                 console::kMessageTimed);
        return error;
    }
    error = port->setOptions(settings.baud, 8, 1, 0, 250);
    if (error != 0) {
        // Closing here means a caller that gets an error has no port to close.
        port->close();
        errorBox(host, style,
                 console::formatLine("Error #%u, could not set com port options", static_cast<unsigned>(error)),
                 console::kMessageTimed);
    }
    return error;
}

}  // namespace quorvel::serial
