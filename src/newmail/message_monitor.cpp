// Nebult's run; see message_monitor.h.
#include "newmail/message_monitor.h"

#include <cctype>
#include <cstdio>

#include "newmail/directory_file.h"
#include "newmail/monitor_satellites.h"
#include "platform/files.h"
#include "text/case_blind.h"

namespace quorvel::newmail {

namespace {

constexpr const char* kUsage =
    "\nUsage: NEBULT callsign\n\n"
    "   where callsign is the text from the destination field\n"
    "   that you wish to match.\n";

// Right-aligned in width characters, as printf's "%*s" (longer text is kept whole).
std::string padLeft(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string csvName(const std::string& directory, const char* fileName) { return directory + "\\" + fileName; }

// The list on the console and in the .mon file at once, with a key wait
// after every page.
class ListWriter {
public:
    ListWriter(platform::CompanionHost& host, std::FILE* file) : host_(host), file_(file) {}

    void line(const std::string& screenText, const std::string& fileText)
    {
        host_.console.write(screenText);
        if (file_) platform::writeText(file_, fileText);
        if (++lines_ == kLinesPerPage) {
            host_.keyboard.readKey();
            lines_ = 0;
        }
        host_.console.write("\n");
        if (file_) platform::writeText(file_, "\n");
    }

private:
    platform::CompanionHost& host_;
    std::FILE* file_;
    int lines_ = 0;
};

void listSatellite(ListWriter& list, const MonitorSatellite& satellite, const std::vector<DirectoryRecord>& records,
                   std::size_t first)
{
    const std::string screenName = padLeft(satellite.name, 6) + ": ";
    if (first == records.size()) {
        list.line(screenName, satellite.name);
        return;
    }
    for (std::size_t i = first; i < records.size(); ++i) {
        const DirectoryRecord& r = records[i];
        std::string fields = padLeft(r.sender, 8) + "   " + r.title;
        if (i == first) {
            fields = padLeft(r.fileNumber, 8) + " " + fields;
            list.line(screenName + fields, satellite.name + fields);
        } else {
            fields = padLeft(r.fileNumber, 16) + " " + fields;
            list.line(fields, fields);
        }
    }
}

void listMessages(platform::CompanionHost& host, const std::vector<MonitorSatellite>& satellites,
                  const std::string& callsign, std::FILE* monFile)
{
    host.console.setCursorVisible(false);
    host.console.clearScreen();
    host.console.write("New messages for " + callsign + ":\n");
    host.console.write("  Bird    File #   Sender   Title\n");
    ListWriter list(host, monFile);
    std::vector<DirectoryRecord> records;
    for (std::size_t i = 0; i < satellites.size(); ++i) {
        std::size_t first = records.size();
        readMatchingRecords(csvName(satellites[i].directory, "PRC_DL1.CSV"), callsign, static_cast<int>(i), records);
        listSatellite(list, satellites[i], records, first);
    }
}

// The size of a file, -1 when there is none.
long long fileSize(const std::string& dosName)
{
    std::vector<platform::FoundFile> found = platform::findFiles(dosName);
    return found.empty() ? -1 : static_cast<long long>(found.front().size);
}

// The directory file is deleted only when its copy is there: the command
// interpreter's copy reports no failure, and a failed copy (disk full, say)
// must not take the only record of what the satellite holds with it.
void retireDirectoryFiles(platform::CompanionHost& host, const std::vector<MonitorSatellite>& satellites)
{
    for (const MonitorSatellite& satellite : satellites) {
        const std::string csv = csvName(satellite.directory, "PRC_DL1.CSV");
        const std::string old = csvName(satellite.directory, "PRC_DL1.old");
        std::string copy = "copy " + csv + " " + old + " ";
        host.console.write(copy + "\n");
        host.commands.run(copy);
        long long csvSize = fileSize(csv);
        if (csvSize >= 0 && fileSize(old) != csvSize) continue;
        std::string del = "del " + csvName(satellite.directory, "PRC_DL1.csv") + " ";
        host.console.write(del + "\n");
        host.commands.run(del);
    }
}

}  // namespace

int runMessageMonitor(const std::vector<std::string>& arguments, platform::CompanionHost& host)
{
    if (arguments.empty()) {
        host.console.clearScreen();
        host.console.write(kUsage);
        return 1;
    }
    const std::string callsign = text::upperCase(arguments[0]);
    const std::vector<MonitorSatellite> satellites = readMonitorSatellites("quorvel.pri");
    std::FILE* monFile = platform::openFile(callsign + ".mon", "w");  // none: the list goes to the screen only

    listMessages(host, satellites, callsign, monFile);

    host.keyboard.readKey();
    host.console.clearScreen();
    host.console.write("Delete CSV files? (N/y)");
    int answer = host.keyboard.readKey();
    if (answer == 'y' || answer == 'Y') retireDirectoryFiles(host, satellites);

    host.console.setCursorVisible(true);
    if (monFile) std::fclose(monFile);
    return 0;
}

}  // namespace quorvel::newmail
