// The upload file writer; see message_writer.h.
#include "messages/message_writer.h"

#include <optional>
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

void putField(std::string& file, std::size_t at, std::uint32_t value, int width)
{
    std::string bytes;
    putNumber(bytes, value, width);
    file.replace(at, bytes.size(), bytes);
}

// The body file's bytes; nothing after a read error.
std::optional<std::string> readBody(std::FILE* body)
{
    std::string bytes;
    char block[kCopyBlock];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, body)) > 0) bytes.append(block, got);
    if (std::ferror(body)) return std::nullopt;
    return bytes;
}

// Header and body with the four fields filled in: the file size, the body
// sum and the body offset, then the sum of the header as it stands with
// those in place and its own checksum field still 0.
std::string uploadBytes(platform::Host& host, const UploadRequest& request, std::string_view body)
{
    HeaderRequest headerRequest{request.values,   request.source,   request.compressionType,
                                request.fileType, request.bodyFile, host.clock.now()};
    UploadHeader header = buildUploadHeader(headerRequest);
    std::string file = header.bytes;
    file += body;
    std::size_t length = header.bytes.size();
    putField(file, header.fileSizeAt, static_cast<std::uint32_t>(file.size()), 4);
    putField(file, header.bodyChecksumAt, addBytes(0, body), 2);
    putField(file, header.bodyOffsetAt, static_cast<std::uint32_t>(length), 2);
    putField(file, header.headerChecksumAt, addBytes(0, std::string_view(file).substr(0, length)), 2);
    return file;
}

}  // namespace

int writeMessageFile(platform::Host& host, const console::ConsoleStyle& style, const UploadRequest& request)
{
    platform::OpenFile body(request.bodyFile, "rb");
    if (!body) {
        errorBox(host, style, "Error opening %s for input,\r\nmessage aborted", request.bodyFile);
        return 1;
    }
    // The file is made whole under a hidden name and takes its own name
    // only then: an uploader never sees a part of it.
    platform::FileReplacement upload(request.uploadFile);
    if (!upload.opened()) {
        errorBox(host, style, "Error opening %s for output,\r\nmessage aborted", request.uploadFile);
        return 1;
    }
    std::optional<std::string> bytes = readBody(body.get());
    body.close();
    if (!bytes || !upload.write(uploadBytes(host, request, *bytes)) || !upload.commit()) {
        errorBox(host, style, "Error writing %s for output,\r\nmessage aborted", request.uploadFile);
        return 1;
    }
    return 0;
}

}  // namespace quorvel::messages
