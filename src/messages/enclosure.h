// The enclosure chooser: a directory listing in a frame (folders first, 114
// names a page) and a command line of function keys below it to change the
// folder, the mask or the file name, and to send, skip or abort.
#pragma once

#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"

namespace quorvel::messages {

enum class EnclosureChoice {
    NoEnclosure,   // the message goes alone
    AbortMessage,  // the message is not sent
    SendEnclosure,
};

inline constexpr int kNamesPerRow = 6, kRowsPerPage = 19;
inline constexpr int kNamesPerPage = kNamesPerRow * kRowsPerPage;  // 114

// path holds the folder to start in; with SendEnclosure it holds the
// enclosure's full DOS name (its file name as stored on the disk).
EnclosureChoice chooseEnclosure(platform::Host& host, const console::ConsoleStyle& style, std::string& path);

// The folders (in capitals) and the files (in small letters) of path that
// match mask, each group in character-code order, on as many pages as they fill.
void listDirectory(platform::Host& host, const console::ConsoleStyle& style, std::string_view path,
                   std::string_view mask);

// Whether a name may stand on an archiver's or editor's command line: no
// character DOS never allowed in a file name (blanks, quotes, redirection,
// wildcards, "%" and the like), not empty and not starting with "-" (an
// option). Folder separators and a drive colon only when withFolders is set.
bool isSafeDosName(std::string_view name, bool withFolders);

}  // namespace quorvel::messages
