// The qvkeps tool; see keps_tool.h.
#include "qvkeps/keps_tool.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "orbit/day_number.h"
#include "platform/child_process.h"
#include "platform/civil_time.h"
#include "platform/dos_paths.h"
#include "platform/files.h"
#include "platform/host_files.h"
#include "station/config.h"
#include "station/element_age.h"
#include "station/element_update.h"
#include "station/kep_loader.h"
#include "station/keps_settings.h"
#include "station/priority_file.h"

namespace quorvel::keps {

// Works out where a new element file belongs, downloads it beside that place, checks it and only
// then installs it; with --age it just reads the file in use. runKeps first settles the folder and
// reads the station's settings, because both paths need the pattern, the form and the priority
// list they hold. The update is a chain of steps that each end the run with a one-line reason,
// ordered so that nothing touches the element files until prepareElementFile has accepted the
// download. Afterwards the file is picked again from the pattern to prove that the new one is
// chosen.
const platform::ProgramAbout kKepsAbout{"qvkeps", "Usage: qvkeps [-C FOLDER] [--age]\n",
                                        R"(Fetches the element file named by "url=" in qvkeps.cfg of the station folder
with curl, checks it (every set read by Quorvel's own reader, epochs no more than
2 days ahead, at least one satellite of quorvel.pri in it, each of them among the
first 99 sets) and only then puts it in place under the name quorvel.cfg's
kepFileName gives it, dated, moving older matching files into old-elements/.
A priority name that begins no set's name finds the set whose designator in
brackets it is (SO-50 finds the set named SAUDISAT 1C, SO-50 in round brackets);
that set is installed under the station's name, and the run says so.
A file of more than 99 sets, or with names the reader would not take, is cut
down to the station's own satellites. A failed or bad download leaves the
element files as they were. "form=two-line" or "form=verbose" in qvkeps.cfg
overrides quorvel.cfg's twoLineKeps.
  -C FOLDER  the station folder (else the current folder)
  --age      only print the age in whole days of the newest element set of
             quorvel.pri's satellites in the element file Quorvel picks now
Exit code 0; 1 after a one-line reason when the update failed (none of the
station's satellites in the download, or a settings file that cannot be read,
among others); 2 on a wrong use.
Environment:
  QUORVEL_START         start the clock at this instant (ISO-8601 UTC or @seconds)
  QUORVEL_DRIVE_<X>     the host folder of drive X: (for a kepFileName on a drive)
  QUORVEL_SPEED         run the clock this many times faster (1 to 3600; default 1)
  PATH                  where curl is found
)"};

namespace {

// An empty folder means staying in the current one.
struct Options {
    std::string folder;
    bool age = false;
};

// The error text of a wrong use; empty when the arguments are right.
std::string parseOptions(const std::vector<std::string>& args, Options& options)
{
    // Stops at the first wrong word. A repeated -C is accepted, and the last folder given counts.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--age") {
            options.age = true;
        } else if (args[i] == "-C") {
            // Without this test a -C at the end would read past the last argument.
            if (i + 1 == args.size()) return "-C needs a folder";
            options.folder = args[++i];
        } else if (args[i].starts_with("-")) {
            return "unknown option " + args[i];
        } else {
            return "unexpected argument " + args[i];
        }
    }
    return "";
}

// The settings both paths work from; a file that is absent leaves its part at the defaults.
struct Station {
    scheduler::Config config;
    scheduler::PriorityTable priorities;
};

// "" when the station's files were read (each one that is there).
std::string readStation(platform::Host& host, Station& station)
{
    // Separates files that are there but cannot be read, which end the run, from files that are
    // missing, which do not.
    std::string unreadable =
        scheduler::unreadableSettings({scheduler::configFileName(0), scheduler::priorityFileName(0)});
    if (!unreadable.empty()) return unreadable;
    // The configuration has to come first: loading the priority file needs its name-capitals and
    // maximum-runs settings.
    if (platform::fileExists(scheduler::configFileName(0))) scheduler::readConfig(host, true, 0, station.config);
    if (!platform::fileExists(scheduler::priorityFileName(0))) return "";
    // The loader also fills a pass list, which this tool has no use for.
    scheduler::PassList noPasses;
    scheduler::loadPriorityFile(host, console::ConsoleStyle{}, station.priorities, noPasses,
                                station.config.displaySatelliteCaps, station.config.maximumRuns, 0);
    return "";
}

// Gathers the settings for finding and reading the element file, so that the age is taken from the
// file Quorvel itself would pick.
orbit::KepSettings kepSettings(const scheduler::Config& config)
{
    return {config.kepFileName, config.twoLineKeps, config.displaySatelliteCaps};
}

// Returns the exit code as well, so a caller can report and leave in one statement.
int failed(std::FILE* err, const std::string& reason)
{
    std::fprintf(err, "qvkeps: %s\n", reason.c_str());
    return 1;
}

// Adds an s except for exactly one: "1 set", but "0 days" and "2 sets".
std::string counted(int count, const char* what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// Writes the bare number to out and any reason to err, so a script can read the age without
// parsing it out of a sentence.
int printAge(const Station& station, double now, std::FILE* out, std::FILE* err)
{
    orbit::KepTable table;
    orbit::KepSettings settings = kepSettings(station.config);
    // One result covers two cases; the file name tells them apart, as it stays empty when nothing
    // matched the pattern.
    if (orbit::loadKepSets(table, settings, true) == orbit::KepLoadResult::NoKepSets)
        return failed(err, table.currentKepFile.empty() ? "no element file matches " + settings.kepFileName
                                                        : "no element set in " + table.currentKepFile);
    // No value means that the file has sets, but none for a satellite in the priority list; that
    // is a failure, not an age of 0.
    std::optional<int> age = scheduler::stationElementAge(table, station.priorities, now);
    if (!age) return failed(err, "no set of quorvel.pri's satellites in " + table.currentKepFile);
    std::fprintf(out, "%d\n", *age);
    return 0;
}

// ---- files on the host ----

std::string nameOf(std::string_view path) { return std::string(path.substr(path.find_last_of("\\/") + 1)); }

// The last line curl wrote on its error file ("curl: (22) The requested URL returned error: 404").
std::string curlReason(const std::string& errorsPath, int exitCode)
{
    // The fallback text, kept when curl's error file cannot be read or holds only blanks.
    std::string reason = "curl ended with exit code " + std::to_string(exitCode);
    std::optional<std::string> text = platform::readHostFile(errorsPath, 65536);
    if (!text) return reason;
    // Trailing line ends are skipped first, or the last line would be empty. For "ab\ncde\n" end
    // is 5, the newline before it is at 2 and start is 3, which gives the three characters "cde".
    std::size_t end = text->find_last_not_of("\r\n \t");
    if (end == std::string::npos) return reason;
    std::size_t newline = text->find_last_of('\n', end);
    std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text->substr(start, end + 1 - start);
}

// The download's two temporary files beside the element file; hidden
// names, which no element-file pattern matches. Removed when it goes.
struct Download {
    // Only forms the two names; the files appear when curl writes them.
    explicit Download(const std::string& folder)
        : body(folder + "/.qvkeps-download.tmp"), errors(folder + "/.qvkeps-curl.txt")
    {
    }
    ~Download()
    {
        // A file that was never created just makes remove fail, which does no harm here.
        std::remove(body.c_str());
        std::remove(errors.c_str());
    }
    // A copy would delete the same two files when it went, while the original still needed them.
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;
    std::string body, errors;
};

// "" when curl fetched url into download.body; else why not.
std::string fetch(const std::string& url, const Download& download)
{
    std::string curl = platform::findProgram("curl");
    if (curl.empty()) return "curl is not installed (the Debian package curl)";
    // Fails on an HTTP error; redirections followed, to web addresses only.
    std::vector<std::string> args{"--fail",      "--silent",      "--show-error", "--location", "--proto",
                                  "=http,https", "--proto-redir", "=http,https",  "--max-time", "120"};
    for (const std::string& more :
         {std::string("--max-filesize"), std::to_string(orbit::kMaxElementFileBytes), std::string("--stderr"),
          download.errors, std::string("--output"), download.body, std::string("--url"), url})
        args.push_back(more);
    platform::ProgramRun run = platform::runProgram(curl, args);
    // Looked at before the exit code, which says nothing about curl if it never ran.
    if (run.startError != 0) return "curl could not be started";
    if (run.exitCode != 0) return "download failed: " + curlReason(download.errors, run.exitCode);
    return "";
}

// A free name in old-elements/ for a file moved aside (a file of the same
// name there already is kept: the moved one gets ".1", ".2" ...).
std::string asideName(const std::string& asideFolder, const std::string& name)
{
    // With keps.txt and keps.txt.1 already there, the loop tries both and returns keps.txt.2.
    std::string path = asideFolder + "/" + name;
    for (int n = 1; platform::hostPathExists(path); ++n) path = asideFolder + "/" + name + "." + std::to_string(n);
    return path;
}

// An empty error means success. The names moved aside are kept for the report.
struct Placed {
    std::string error;
    std::vector<std::string> movedAside;
};

// Puts the checked bytes in place (on the disk before they take the name),
// then moves the other matches of the pattern aside: Quorvel reading
// meanwhile, or starting after a power cut, always finds a whole file.
Placed place(std::string_view bytes, const std::string& targetDos, const std::string& pattern)
{
    Placed placed;
    std::string target = platform::hostPath(targetDos);
    std::string asideFolder = platform::hostFolderOf(target) + "/old-elements";
    // The result is not tested here: without the folder, the copy below fails and is reported, and
    // a file that could not be moved shows up in the final pick.
    platform::makeHostFolder(asideFolder);
    if (platform::hostPathExists(target)) {  // today's file again: the old one is kept too
        // Copied and not renamed, so the target's name goes on pointing to a whole file until
        // replaceFile swaps in the new one. If the copy fails, nothing has been replaced yet.
        std::optional<std::string> old = platform::readHostFile(target, orbit::kMaxElementFileBytes);
        if (!old || !platform::writeHostFile(asideName(asideFolder, nameOf(target)), *old)) {
            placed.error = "could not keep a copy of " + targetDos + " in old-elements";
            return placed;
        }
        placed.movedAside.push_back(nameOf(target));
    }
    if (std::string failure; !platform::replaceFile(targetDos, bytes, &failure)) {
        placed.error = "could not install " + targetDos + ": " + failure;
        return placed;
    }
    for (const platform::FoundFile& file : platform::findFiles(pattern)) {
        // The new file matches the pattern too and must stay. Its path may be spelled differently
        // in the search result, so the files themselves are compared as well as the text.
        if (file.hostPath == target || platform::sameHostFile(file.hostPath, target)) continue;
        // A failed move is not an error in itself; it matters only if the file left behind is the
        // one picked below.
        if (std::rename(file.hostPath.c_str(), asideName(asideFolder, file.name).c_str()) == 0)
            placed.movedAside.push_back(file.name);
    }
    orbit::KepTable chosen;
    orbit::pickElementFile(chosen, pattern);
    // Only the last parts are compared, as the two paths may be written differently.
    if (nameOf(chosen.currentKepFile) != nameOf(targetDos))
        placed.error = "installed " + targetDos + ", but Quorvel picks " + chosen.currentKepFile +
                       " (it could not be moved aside)";
    return placed;
}

// Builds the success line from the parts that apply. With 12 sets kept of 140 it begins "installed
// NAME: 12 sets (the station's own of 140 downloaded)".
std::string report(const std::string& target, const orbit::PreparedElements& prepared, const Placed& placed)
{
    std::string text = "installed " + target + ": " + counted(prepared.installedSets, "set");
    if (prepared.filtered) text += " (the station's own of " + std::to_string(prepared.downloadedSets) + " downloaded)";
    if (prepared.age) text += ", the newest of the station's satellites " + counted(*prepared.age, "day") + " old";
    if (!prepared.renamed.empty()) {
        text += "; found by designator:";
        for (const std::string& name : prepared.renamed) text += " " + name + ",";
        // Drops the comma after the last name; the list is not empty here, so there is one to
        // drop.
        text.pop_back();
    }
    if (!prepared.absent.empty()) {
        text += "; no set for";
        for (const std::string& name : prepared.absent) text += " " + name;
    }
    if (!placed.movedAside.empty()) {
        text += "; moved to old-elements:";
        for (const std::string& name : placed.movedAside) text += " " + name;
    }
    return text;
}

int update(const Station& station, platform::Host& host, double now, std::FILE* out, std::FILE* err)
{
    // The check of the download depends on this list, so an empty one ends the run before anything
    // is fetched.
    if (station.priorities.entries.empty()) return failed(err, "no satellite in quorvel.pri here");
    scheduler::KepsSettings settings;
    std::string unreadable = scheduler::unreadableSettings({scheduler::kKepsSettingsFile});
    if (!unreadable.empty()) return failed(err, unreadable);
    // An unreadable file was dealt with above, so a failure here is reported as a missing one.
    if (!scheduler::readKepsSettings(scheduler::kKepsSettingsFile, settings))
        return failed(err, "no qvkeps.cfg here (url=... names the element file to fetch)");
    if (settings.url.empty()) return failed(err, "qvkeps.cfg gives no url=");
    // The form in qvkeps.cfg wins; without it, a twoLineKeps of 1 means two-line and other values
    // verbose.
    orbit::ElementForm form = settings.form.value_or(station.config.twoLineKeps == 1 ? orbit::ElementForm::TwoLine
                                                                                     : orbit::ElementForm::Verbose);
    std::tm date = platform::utcBreakdown(host.clock.now());
    const std::string& pattern = station.config.kepFileName;
    // std::tm counts years from 1900 and months from 0, so March 2024 is held as 124 and 2 and
    // passed on as 2024 and 3.
    std::optional<std::string> target =
        orbit::elementFileName(pattern, date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    if (!target) return failed(err, "kepFileName " + pattern + " cannot hold a date");
    std::string targetPath = platform::hostPath(*target);
    if (targetPath.empty()) return failed(err, "kepFileName " + pattern + " names a drive without a folder");
    std::string folder = platform::hostFolderOf(targetPath);
    // Checked before the download, because the temporary files are written to this folder as well.
    if (!platform::hostPathExists(folder)) return failed(err, "no folder " + folder + " for " + *target);

    // Lives until update returns, so the temporary files are removed on the failing paths below
    // too.
    Download download(folder);
    if (std::string error = fetch(settings.url, download); !error.empty()) return failed(err, error);
    std::optional<std::string> body = platform::readHostFile(download.body, orbit::kMaxElementFileBytes);
    if (!body) return failed(err, "not installed: the download is unreadable or larger than 16 MB");
    orbit::PreparedElements prepared =
        orbit::prepareElementFile(*body, form, station.config.displaySatelliteCaps, station.priorities, now);
    if (!prepared.error.empty()) return failed(err, "not installed: " + prepared.error);
    // An empty text means that the download can go in unchanged; otherwise the prepared text takes
    // its place.
    Placed placed = place(prepared.text.empty() ? *body : prepared.text, *target, pattern);
    // This can follow a completed installation, when an older file that stayed behind is still the
    // one picked; the exit code is 1 then, although the new file is in place.
    if (!placed.error.empty()) return failed(err, placed.error);
    std::fprintf(out, "qvkeps: %s\n", report(*target, prepared, placed).c_str());
    return 0;
}

}  // namespace

int runKeps(const std::vector<std::string>& args, platform::Host& host, std::FILE* out, std::FILE* err)
{
    Options options;
    if (std::string wrong = parseOptions(args, options); !wrong.empty())
        return platform::wrongUse(kKepsAbout, wrong, err);
    // Has to come before the settings are read, since their names are relative to the current
    // folder.
    if (!options.folder.empty() && !platform::changeDirectory(options.folder))
        return failed(err, "no station folder " + options.folder);
    // Done after the move, so that drive C: is the station folder and not the one the tool was
    // started in.
    platform::anchorDriveCHere();
    Station station;
    if (std::string unreadable = readStation(host, station); !unreadable.empty()) return failed(err, unreadable);
    // Both paths measure element ages against this one reading of the clock.
    double now = orbit::dayNumberWithOffset(host.clock.now(), 0);
    return options.age ? printAge(station, now, out, err) : update(station, host, now, out, err);
}

}  // namespace quorvel::keps
