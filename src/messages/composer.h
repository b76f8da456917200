// The message composer of key m: the satellite, the addresses, title,
// keywords and expiry; the message text file with its header block,
// greeting and signature; the editor; an enclosure; compression by PKZIP or
// LHA (or the smaller of the two); then the upload file (message_writer.h)
// in the satellite's message folder, and the clean-up.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"
#include "messages/upload_header.h"
#include "station/config.h"
#include "station/priority_file.h"

namespace quorvel::messages {

// The program's child runner: the editor and the compressors run through
// run, each followed by finish (back to the folder remembered by prepare,
// the drivers detected again, the screen cleared).
struct ChildSteps {
    std::function<void()> prepare;
    std::function<int(std::string_view command)> run;
    std::function<void()> finish;
};

struct ComposerContext {
    platform::Host& host;
    const console::ConsoleStyle& style;
    const scheduler::Config& config;
    const scheduler::PriorityTable& priorities;
    ChildSteps child;
    MessageValues& values;  // the answers, kept until the next message
};

// A missing file's size in the automatic choice (larger than any archive).
inline constexpr long kMissingFileSize = 1410065407;

// The whole dialogue; returns when the message is written, abandoned or
// aborted. The caller redraws the main screen.
void composeMessage(ComposerContext& context);

// The satellite menu's key of priority entry k: 1-9, a, then b, c, ... .
char satelliteKey(int k);

// A typed message file name split into base and extension ("memo" gives
// "memo" and ""); false when the base is empty or over 8 characters, the
// extension over 3 or the name (with the dot) over 12.
bool splitMessageName(std::string_view name, std::string& base, std::string& extension);

}  // namespace quorvel::messages
