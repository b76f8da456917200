// What a TrakBox or any serial device sends back: the satellite listing's
// position numbers (the first byte says how long the searched name is) and
// a file read in upload pieces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "serial/ascii_upload.h"
#include "serial/trakbox_link.h"
#include "support/fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t nameLength = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % 24;
    std::string_view rest = text.empty() ? text : text.substr(1);
    std::string_view name = rest.substr(0, nameLength);
    for (std::size_t start = 0; start < rest.size();) {
        std::size_t end = rest.find('\r', start);
        if (end == std::string_view::npos) end = rest.size();
        serial::listingPosition(rest.substr(start, end - start), name);
        start = end + 1;
    }

    fuzzing::ScratchVisit visit;
    fuzzing::writeScratchFile("upload.txt", data, size);
    if (std::FILE* file = platform::openFile("upload.txt", "rb")) {
        for (std::string piece; serial::readUploadPiece(file, piece);) serial::outgoingPiece(piece, true);
        std::fclose(file);
    }
    return 0;
}
