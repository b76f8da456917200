// The TrakBox, an antenna-tracking controller on a serial port, driven
// through its own menus as an operator at a terminal would: keystrokes out,
// reply lines echoed on the screen and searched for the prompt expected
// next. Each operation opens the port, holds it for its dialogue and closes
// it; while it runs the main loop does not (no pass starts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"
#include "serial/serial_settings.h"
#include "station/config.h"

namespace quorvel::serial {

// One dialogue: the Host, the box style and the TrakBox settings.
struct TrakBox {
    TrakBox(platform::Host& h, const console::ConsoleStyle& s, const Config& config);
    platform::Host& host;
    const console::ConsoleStyle& style;
    PortSettings settings;
    int transferDelayMs = 0;
    int timeoutTicks = 18;  // one reply line may take this long

    platform::SerialPort& port() { return *host.serial; }
    void send(std::string_view bytes) { port().sendBlock(bytes); }
    void send(char byte) { port().sendByte(static_cast<std::uint8_t>(byte)); }
};

// 0, or 100 for a baud rate that is not supported, or the kit's error
// number; every failure after its boxes. Nothing is sent.
int openTrakBoxPort(TrakBox& box);

// One reply line (CR at its end) within the reply time-out: the kit's result.
int readReplyLine(TrakBox& box, std::string& text);

// Reading until the TrakBox falls silent also ends, as silence would, when
// it keeps talking past a bound no menu of it reaches: 200 lines, or 30 s
// (two reply time-outs at the slow rates where that is longer).
class SilenceWatch {
public:
    explicit SilenceWatch(TrakBox& box);
    bool heard();  // one more line came: false once the bound is reached
private:
    platform::Clock& clock_;
    std::int64_t endMs_;
    int lines_ = 0;
};

// Reads reply lines, echoing them, until silence (limit 0, bounded by
// SilenceWatch) or limit + 1 lines; whether expected occurred (an empty text
// is seen at once).
bool readTrakBoxLines(TrakBox& box, std::string_view expected, int limit);

// The number in the TrakBox's satellite list line that starts four
// characters before the name (case-blind); 0 when the name is not there,
// starts too early or has no number before it.
int listingPosition(std::string_view line, std::string_view name);

// The TrakBox's clock text for a calendar second: "yy/mm/dd hh:mm:ss\r" in UTC.
std::string trakBoxTimeText(std::int32_t calendarSeconds);

void uploadTrakBoxKeps(TrakBox& box, std::string_view elementFile, bool twoLine);
void uploadStationData(TrakBox& box);
void setTrakBoxTime(TrakBox& box);
void parkTrakBox(TrakBox& box, int azimuth, int elevation, int seconds);
void startTrakBoxTracking(TrakBox& box, std::string_view satellite);
void stopTrakBoxTracking(TrakBox& box);

}  // namespace quorvel::serial
