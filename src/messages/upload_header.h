// The header block of an upload file: the two marker bytes AAh 55h, the
// header items in the order of one table (16-bit id, 8-bit length, data),
// and the end item. All numbers little-endian; times are calendar seconds
// (since 1970-01-01 00:00 UTC). Pure: the writer (message_writer.h) puts
// these bytes in front of the body and fills in the four fields it can only
// know afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::messages {

// The composer's answers, kept until the next message overwrites them.
struct MessageValues {
    std::string destination;       // at most 127 characters
    std::string title;             // at most 63
    std::string keywords;          // at most 63
    std::string expireDays = "2";  // decimal text, at most 4 characters
};

// Compression codes of the composer.
inline constexpr int kCompressionNone = 0;
inline constexpr int kCompressionPkzip = 2;
inline constexpr int kCompressionLha = 3;
// The item value whose text items carry the keywords again.
inline constexpr int kDescribedType = 255;

struct HeaderRequest {
    const MessageValues& values;
    std::string_view source;        // mycall
    int compressionType = 0;        // 0 none, 2 PKZIP, 3 LHA, or any other number
    int fileType = 0;               // 0-255
    std::string_view userFileName;  // the body file's name as handed to the writer
    std::int32_t createTime = 0;    // calendar seconds
};

struct UploadHeader {
    std::string bytes;  // AAh through the end item; its length is the body offset
    // Offsets in bytes of the data of the fields filled in after the body.
    std::size_t fileSizeAt = 0;
    std::size_t bodyChecksumAt = 0;
    std::size_t headerChecksumAt = 0;
    std::size_t bodyOffsetAt = 0;
};

// The header with the file size, both checksums and the body offset still 0.
UploadHeader buildUploadHeader(const HeaderRequest& request);

// A number little-endian in 1, 2 or 4 bytes.
void putNumber(std::string& out, std::uint32_t value, int width);

// Adds every byte (0 to 255) into a 16-bit sum that wraps.
std::uint16_t addBytes(std::uint16_t sum, std::string_view bytes);

}  // namespace quorvel::messages
