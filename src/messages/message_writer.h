// The upload file: the header block of upload_header.h, then the body file's
// bytes unchanged; the file size, body checksum and body offset are filled
// in after the body, and the header checksum last. The file is written
// under a hidden temporary name and renamed when whole.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"
#include "messages/upload_header.h"

namespace quorvel::messages {

struct UploadRequest {
    const MessageValues& values;
    std::string_view source;      // mycall
    std::string_view bodyFile;    // DOS name; also the header's user file name
    std::string_view uploadFile;  // DOS name, replaced when it exists
    int compressionType = 0;
    int fileType = 0;
};

// 0 when the upload file was written; 1 when not, after an error box (a
// write error leaves no upload file, nor its temporary).
int writeMessageFile(platform::Host& host, const console::ConsoleStyle& style, const UploadRequest& request);

}  // namespace quorvel::messages
