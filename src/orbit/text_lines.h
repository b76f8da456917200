// The lines of an element file as its readers take them; the station's
// file reader gives them from disk, checks from a string.
#pragma once

#include <cstddef>
#include <string>

namespace quorvel::orbit {

class TextLines {
public:
    virtual ~TextLines() = default;
    // The next line, at most maxLength characters (the rest of a longer
    // line comes as the next one); false at the end.
    virtual bool next(std::string& line, std::size_t maxLength) = 0;
};

}  // namespace quorvel::orbit
