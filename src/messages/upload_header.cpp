// The header items and their table; see upload_header.h.
#include "messages/upload_header.h"

#include <array>
#include <cstdlib>

#include "platform/files.h"

namespace quorvel::messages {

namespace {

constexpr std::uint8_t kMarkerFirst = 0xAA, kMarkerSecond = 0x55;
constexpr std::int64_t kSecondsPerDay = 86400;

enum class Kind { Text, Integer, Time, FlagByte, Compression };

enum Flags : unsigned {
    kWrittenWhenEmpty = 1,  // written even when its value has length 0
    kFromMessage = 2,       // the value comes from the message being sent
    kBlankFill = 4,         // a value not from the message is blanks, not zero bytes
};

// Where an item's value comes from when it is not the standard zero or blank fill.
enum class Value {
    Standard,
    FileType,
    Source,
    Destination,
    Priority,
    Compression,
    BbsType,
    BulletinId,
    Title,
    Keywords,
    FileDescription,         // the keywords again, for file type 255 only
    CompressionDescription,  // the keywords again, for compression type 255 only
    UserFileName,
    CreateTime,
    ExpireTime,
    FileSize,
    BodyChecksum,
    HeaderChecksum,
    BodyOffset,
};

struct HeaderItem {
    std::uint16_t id;
    Kind kind;
    unsigned flags;
    std::uint8_t length;  // the standard length; 0 for a text of any length
    Value value;
};

constexpr unsigned kAlways = kWrittenWhenEmpty;

constexpr std::array<HeaderItem, 28> kItems = {{
    {0x01, Kind::Integer, kAlways, 4, Value::Standard},  // file number: the satellite assigns it
    {0x02, Kind::Text, kAlways | kBlankFill, 8, Value::Standard},
    {0x03, Kind::Text, kAlways | kBlankFill, 3, Value::Standard},
    {0x04, Kind::Integer, kAlways, 4, Value::FileSize},
    {0x05, Kind::Time, kAlways, 4, Value::CreateTime},
    {0x06, Kind::Time, kAlways, 4, Value::Standard},
    {0x07, Kind::FlagByte, kAlways, 1, Value::Standard},
    {0x08, Kind::Integer, kAlways | kFromMessage, 1, Value::FileType},
    {0x09, Kind::Integer, kAlways, 2, Value::BodyChecksum},
    {0x0A, Kind::Integer, kAlways, 2, Value::HeaderChecksum},
    {0x0B, Kind::Integer, kAlways, 2, Value::BodyOffset},
    {0x10, Kind::Text, kAlways | kFromMessage, 0, Value::Source},
    {0x11, Kind::Text, kAlways | kBlankFill, 6, Value::Standard},
    {0x12, Kind::Time, kAlways, 4, Value::Standard},
    {0x13, Kind::Integer, kAlways, 1, Value::Standard},
    {0x14, Kind::Text, kAlways | kFromMessage, 0, Value::Destination},
    {0x15, Kind::Text, kAlways | kBlankFill, 6, Value::Standard},
    {0x16, Kind::Time, kAlways, 4, Value::Standard},
    {0x17, Kind::Time, kAlways, 4, Value::ExpireTime},
    {0x18, Kind::Integer, kAlways | kFromMessage, 1, Value::Priority},
    {0x19, Kind::Compression, kFromMessage, 1, Value::Compression},
    {0x20, Kind::Text, kFromMessage, 1, Value::BbsType},
    {0x21, Kind::Text, kFromMessage, 0, Value::BulletinId},
    {0x22, Kind::Text, kFromMessage, 0, Value::Title},
    {0x23, Kind::Text, kFromMessage, 0, Value::Keywords},
    {0x24, Kind::Text, 0, 0, Value::FileDescription},
    {0x25, Kind::Text, 0, 0, Value::CompressionDescription},
    {0x26, Kind::Text, 0, 0, Value::UserFileName},
}};

std::int32_t expireTime(const HeaderRequest& request)
{
    std::int64_t days = std::strtol(request.values.expireDays.c_str(), nullptr, 10);
    // 32-bit calendar seconds, wrapping as the file's field does.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(request.createTime + days * kSecondsPerDay));
}

// The message's own value of an item: a text, or a number in the item's width.
std::string messageValue(const HeaderItem& item, const HeaderRequest& request)
{
    const MessageValues& values = request.values;
    std::string number;
    switch (item.value) {
    case Value::Source: return std::string(request.source);
    case Value::Destination: return values.destination;
    case Value::Title: return values.title;
    case Value::Keywords:
    case Value::FileDescription:
    case Value::CompressionDescription: return values.keywords;
    case Value::UserFileName: return std::string(request.userFileName);
    case Value::BbsType:
    case Value::BulletinId: return {};
    case Value::FileType: putNumber(number, static_cast<std::uint32_t>(request.fileType), item.length); break;
    case Value::Compression: putNumber(number, static_cast<std::uint32_t>(request.compressionType), item.length); break;
    default: putNumber(number, 0, item.length); break;  // the priority: "0" read as a number
    }
    return number;
}

bool takesMessageValue(const HeaderItem& item, const HeaderRequest& request)
{
    if (item.flags & kFromMessage) return true;
    switch (item.value) {
    case Value::FileDescription: return request.fileType == kDescribedType;
    case Value::CompressionDescription: return request.compressionType == kDescribedType;
    case Value::UserFileName: return true;
    default: return false;
    }
}

std::string itemValue(const HeaderItem& item, const HeaderRequest& request)
{
    if (takesMessageValue(item, request)) {
        std::string value = messageValue(item, request);
        if (item.kind == Kind::Text && item.length > 0 && value.size() > item.length) value.resize(item.length);
        return value;
    }
    std::string value;
    if (item.value == Value::CreateTime)
        putNumber(value, static_cast<std::uint32_t>(request.createTime), item.length);
    else if (item.value == Value::ExpireTime)
        putNumber(value, static_cast<std::uint32_t>(expireTime(request)), item.length);
    else
        value.assign(item.length, (item.flags & kBlankFill) ? ' ' : '\0');
    return value;
}

void rememberField(UploadHeader& header, Value value, std::size_t at)
{
    switch (value) {
    case Value::FileSize: header.fileSizeAt = at; break;
    case Value::BodyChecksum: header.bodyChecksumAt = at; break;
    case Value::HeaderChecksum: header.headerChecksumAt = at; break;
    case Value::BodyOffset: header.bodyOffsetAt = at; break;
    default: break;
    }
}

}  // namespace

UploadHeader buildUploadHeader(const HeaderRequest& request)
{
    UploadHeader header;
    header.bytes = {static_cast<char>(kMarkerFirst), static_cast<char>(kMarkerSecond)};
    for (const HeaderItem& item : kItems) {
        std::string value = itemValue(item, request);
        if (value.empty() && !(item.flags & kWrittenWhenEmpty)) continue;
        rememberField(header, item.value, header.bytes.size() + 3);
        putNumber(header.bytes, item.id, 2);
        // The length byte holds at most 255; a longer text is cut to fit.
        if (value.size() > 255) value.resize(255);
        header.bytes.push_back(static_cast<char>(value.size()));
        header.bytes += value;
    }
    header.bytes.append(3, '\0');  // the end item: id 0, length 0
    return header;
}

void putNumber(std::string& out, std::uint32_t value, int width)
{
    if (width == 4)
        platform::putI32(out, static_cast<std::int32_t>(value));
    else if (width == 2)
        platform::putI16(out, static_cast<std::int16_t>(value));
    else if (width == 1)
        out.push_back(static_cast<char>(value & 0xFF));
}

std::uint16_t addBytes(std::uint16_t sum, std::string_view bytes)
{
    for (char c : bytes) sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(c));
    return sum;
}

}  // namespace quorvel::messages
