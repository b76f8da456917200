/*
 * Drives the text dialogue with a TrakBox: opens its port, reads and echoes reply lines until a
 * limit, a failed read or a bound on endless talk, and converts list lines and clock times. Both
 * readers share the reply time-out held in the TrakBox record, which is derived from the baud
 * rate. The port must be open before any line is read.
 */
#include "serial/trakbox_link.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/civil_time.h"

namespace quorvel::serial {

namespace {
constexpr int kLineLimit = 299;     // characters of one reply line, before its terminator
constexpr int kSilenceLines = 200;  // more than any menu of the TrakBox has
constexpr std::int64_t kSilenceMs = 30000;
}  // namespace

SilenceWatch::SilenceWatch(TrakBox& box)
    : clock_(box.host.clock),
      endMs_(clock_.milliseconds() +
             std::max<std::int64_t>(kSilenceMs, 2LL * box.timeoutTicks * platform::serial::kTickMs))
{
}

bool SilenceWatch::heard() { return ++lines_ < kSilenceLines && clock_.milliseconds() < endMs_; }

// timeoutTicks is computed from settings.baud, so settings must stay declared before it in the
// struct: members initialise in declaration order.
TrakBox::TrakBox(platform::Host& h, const console::ConsoleStyle& s, const Config& config)
    : host(h), style(s), settings(trakBoxPortSettings(config)), transferDelayMs(config.tbasciiTransferDelay),
      timeoutTicks(replyTimeoutTicks(settings.baud))
{
}

int openTrakBoxPort(TrakBox& box)
{
    if (!supportedBaudRate(box.settings.baud)) {
        unsupportedBaudBox(box.host, box.style, box.settings.baud);
        return 100;
    }
    int error = openSerialPort(box.host, box.style, box.settings);
    if (error != 0) errorBox(box.host, box.style, "Error, could not open TrakBox comm port", console::kMessageTimed);
    return error;
}

int readReplyLine(TrakBox& box, std::string& text)
{
    return box.port().readLine(text, '\r', kLineLimit, box.timeoutTicks);
}

bool readTrakBoxLines(TrakBox& box, std::string_view expected, int limit)
{
    bool seen = false;
    std::string text;
    SilenceWatch watch(box);
    for (int lines = 1;; ++lines) {
        int result = readReplyLine(box, text);
        // Text is echoed and searched before the result is tested, so whatever a failed read
        // leaves in it still counts.
        box.host.screen.write(text);
        box.host.screen.present();
        if (!seen) seen = expected.empty() || text.find(expected) != std::string::npos;
        if (result != platform::serial::kDone) return seen;
        // With limit 2 the third line ends the loop; with limit 0 the 200th line does, or the
        // deadline if sooner.
        if (limit != 0 ? lines >= limit + 1 : !watch.heard()) return seen;
    }
}

int listingPosition(std::string_view line, std::string_view name)
{
    if (name.empty()) return 0;
    auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::size_t at = lower(line).find(lower(name));
    if (at == std::string::npos || at < 4) return 0;
    // In "12: NAME" the name is at 4, so reading starts at 0 and stops at the colon, giving 12.
    std::size_t i = at - 4;
    while (i < line.size() && line[i] == ' ') ++i;
    int number = 0;
    // Stopping once number reaches 100000 caps it at 999999, so the int cannot overflow.
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && number < 100000; ++i)
        number = number * 10 + (line[i] - '0');
    return number;
}

std::string trakBoxTimeText(std::int32_t calendarSeconds)
{
    std::tm t = platform::utcBreakdown(calendarSeconds);
    std::string text = console::formatLine("%2d/%2d/%2d %2d:%2d:%2d\r", t.tm_year % 100, t.tm_mon + 1, t.tm_mday,
                                           t.tm_hour, t.tm_min, t.tm_sec);
    // "24/ 3/ 5  7: 8: 9" becomes "24/03/05 07:08:09"; index 8 follows the eight date characters.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' && i != 8) text[i] = '0';  // the blank between date and time stays
    }
    return text;
}

}  // namespace quorvel::serial
