// The serial folder: the port settings of the TrakBox link and the terminal,
// opening a port with its error boxes, the ASCII file upload and the echo of
// received bytes (serial_settings, ascii_upload), the TrakBox dialogues
// (trakbox_link, trakbox_dialogues) and the dumb terminal (terminal).
#pragma once

#include "console/toolkit.h"
#include "host/host.h"
#include "station/config.h"

namespace quorvel::serial {

using scheduler::Config;

// The port keys of one device. address and interrupt are kept and ignored:
// the device path says everything on this host.
struct PortSettings {
    int port = 2;
    long baud = 9600;
    int address = 0;
    int interrupt = 0;
};

PortSettings trakBoxPortSettings(const Config& config);
PortSettings terminalPortSettings(const Config& config);

// 110, 150, 300, 600, 1200, 2400, 4800, 9600 or 19200.
bool supportedBaudRate(long baud);
// How long one reply line may take, in ticks: 18 x (9600 / baud), 9 at 19200.
int replyTimeoutTicks(long baud);

// The port of host.serial opened and set to the settings (queues 2048 and
// 1024, 8N1). 0, or the kit's error number after its box
// "Error #%u, could not open com port" or "... set com port options".
int openSerialPort(platform::Host& host, const console::ConsoleStyle& style, const PortSettings& settings);

// The boxes of errors and notices: light red or yellow on blue, 2000 ms.
void errorBox(platform::Host& host, const console::ConsoleStyle& style, std::string_view text, int mode);
void noticeBox(platform::Host& host, const console::ConsoleStyle& style, std::string_view text, int mode);
void unsupportedBaudBox(platform::Host& host, const console::ConsoleStyle& style, long baud);

}  // namespace quorvel::serial
