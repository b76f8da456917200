// The pass log; see pass_log.h.
#include "station/pass_log.h"

#include <cstdio>

#include "console/notices.h"
#include "platform/files.h"
#include "station/pass_time.h"
#include "station/station_names.h"

namespace quorvel::scheduler {

// Builds one text line for a pass that is handed over and appends it to the log chosen by the
// suffix letter. Formatting is kept apart from file access, so the line depends only on its
// arguments and the time conversions.
std::string passLogFileName(char suffix) { return suffixedName("pass", suffix, ".log"); }

std::string formatPassLogLine(int runCount, const PassRecord& pass, std::int32_t now, std::string_view note)
{
    // Both time= and date= come from now, the moment of the hand-over, not from the pass's AOS.
    std::string line = console::formatLine(
        "%3d %6s time=%s aos=%s los=%s date=%s el=%2d ", runCount, pass.name.c_str(), colonTimeText(now).c_str(),
        colonTimeText(pass.aos).c_str(), colonTimeText(pass.los).c_str(), passDateText(now).c_str(), pass.maxElevation);
    if (pass.hasAbort()) line += "abort@ " + colonTimeText(pass.abortTime) + " " + passDateText(pass.abortTime);
    // The fixed part ends in a blank but the abort text does not, so a separator is added only
    // after an abort.
    if (!note.empty()) line += (line.back() == ' ' ? "" : " ") + std::string(note);
    return line + "\n";
}

int appendPassLog(platform::Host& host, const console::ConsoleStyle& style, int runCount, const PassRecord& pass,
                  std::int32_t now, char suffix, std::string_view note)
{
    std::string name = passLogFileName(suffix);
    // Append mode keeps the lines of earlier passes.
    platform::OpenFile file(name, "ab");
    if (!file) {
        showError(host, style, console::formatLine("Error, could not open %s file for append", name.c_str()),
                  console::kMessageWaitKey);
        return -1;
    }
    platform::writeText(file.get(), formatPassLogLine(runCount, pass, now, note));
    return 0;
}

}  // namespace quorvel::scheduler
