// The upload file writer; see message_writer.h.
#include "messages/message_writer.h"

#include <string>

#include "console/notices.h"
#include "platform/files.h"

namespace quorvel::messages {

namespace {

constexpr std::size_t kCopyBlock = 128;  // bytes

void errorBox(platform::Host& host, const console::ConsoleStyle& style, const char* format, std::string_view name)
{
    std::string text = console::formatLine(format, std::string(name).c_str());
    scheduler::showError(host, style, text, console::kMessageWaitKey);
}

bool putField(std::FILE* file, std::size_t at, std::uint32_t value, int width)
{
    std::string bytes;
    putNumber(bytes, value, width);
    return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 && platform::writeAll(file, bytes);
}

// The body copied after the header; its 16-bit sum.
std::uint16_t copyBody(std::FILE* body, std::FILE* upload)
{
    std::uint16_t sum = 0;
    char block[kCopyBlock];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, body)) > 0) {
        std::string_view bytes(block, got);
        sum = addBytes(sum, bytes);
        platform::writeAll(upload, bytes);
    }
    return sum;
}

// The header as it stands in the file now, its checksum field still 0.
std::uint16_t headerSumOnDisk(std::FILE* upload, std::size_t length)
{
    std::string bytes(length, '\0');
    if (std::fflush(upload) != 0 || std::fseek(upload, 0, SEEK_SET) != 0) return 0;
    std::size_t got = std::fread(bytes.data(), 1, length, upload);
    return addBytes(0, std::string_view(bytes).substr(0, got));
}

// Header and body into the open upload file; false after a write error.
bool writeUpload(platform::Host& host, const UploadRequest& request, std::FILE* body, std::FILE* upload)
{
    HeaderRequest headerRequest{request.values,   request.source,   request.compressionType,
                                request.fileType, request.bodyFile, host.clock.now()};
    UploadHeader header = buildUploadHeader(headerRequest);
    platform::writeAll(upload, header.bytes);
    std::uint16_t bodySum = copyBody(body, upload);
    long fileSize = std::ftell(upload);
    std::size_t length = header.bytes.size();
    bool fieldsWritten = putField(upload, header.fileSizeAt, static_cast<std::uint32_t>(fileSize), 4) &&
                         putField(upload, header.bodyChecksumAt, bodySum, 2) &&
                         putField(upload, header.bodyOffsetAt, static_cast<std::uint32_t>(length), 2);
    std::uint16_t headerSum = headerSumOnDisk(upload, length);
    fieldsWritten = putField(upload, header.headerChecksumAt, headerSum, 2) && fieldsWritten;
    return fieldsWritten && std::fflush(upload) == 0 && !std::ferror(upload);
}

}  // namespace

int writeMessageFile(platform::Host& host, const console::ConsoleStyle& style, const UploadRequest& request)
{
    platform::OpenFile body(request.bodyFile, "rb");
    if (!body) {
        errorBox(host, style, "Error opening %s for input,\r\nmessage aborted", request.bodyFile);
        return 1;
    }
    platform::OpenFile upload(request.uploadFile, "w+b");
    if (!upload) {
        errorBox(host, style, "Error opening %s for output,\r\nmessage aborted", request.uploadFile);
        return 1;
    }
    bool written = writeUpload(host, request, body.get(), upload.get());
    body.close();
    if (!upload.close() || !written) {
        errorBox(host, style, "Error writing %s for output,\r\nmessage aborted", request.uploadFile);
        return 1;
    }
    return 0;
}

}  // namespace quorvel::messages
