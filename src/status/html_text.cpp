// Escaping and coordinates; see html_text.h.
#include "status/html_text.h"

#include <cstdio>

namespace quorvel::status {

// Works byte by byte, so multi-byte UTF-8 passes through untouched. Escaping is not idempotent:
// text run through twice has the ampersands of the first run escaped again, so call it once, where
// text enters markup.
std::string htmlEscaped(const std::string& raw)
{
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string svgNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace quorvel::status
