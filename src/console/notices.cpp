// The program's message boxes; see notices.h.
#include "console/notices.h"

namespace quorvel::scheduler {

namespace {

constexpr int kBoxBackground = 1, kNoticeColor = 14, kErrorColor = 12, kBoxTimeoutMs = 2000;

}  // namespace

void showNotice(platform::Host& host, const console::ConsoleStyle& style, std::string_view text, int mode)
{
    // The timeout has no effect with kMessageStays, which returns without waiting for a key.
    console::messageBox(host, style, text, mode, kBoxBackground, kNoticeColor, kBoxTimeoutMs);
}

void showError(platform::Host& host, const console::ConsoleStyle& style, std::string_view text, int mode)
{
    console::messageBox(host, style, text, mode, kBoxBackground, kErrorColor, kBoxTimeoutMs);
}

// The line feed between the two comes from message itself: "Cannot open file\n" with "Access
// denied" gives two lines, each ended by a line feed.
std::string withReason(std::string message, std::string_view reason)
{
    if (reason.empty()) return message;
    return message.append(reason).append("\n");
}

}  // namespace quorvel::scheduler
