// Text for the page's HTML and SVG: escaping and the numbers of coordinates.
#pragma once

#include <string>

namespace quorvel::status {

// Text made safe for HTML and SVG element content and attribute values.
std::string htmlEscaped(const std::string& text);
// A coordinate with one decimal ("12.5").
std::string svgNumber(double value);

}  // namespace quorvel::status
