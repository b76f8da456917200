// The drive rule; see dos_paths.h.
#include "platform/dos_paths.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/drive_files.h"
#include "platform/files.h"
#include "text/case_blind.h"

namespace quorvel::platform {

namespace {

using text::upperChar;

namespace fs = std::filesystem;

// As a climb limit this is never reached: it applies when the current folder lies on no drive, so
// there is no root to stop at.
constexpr std::size_t kUnlimited = SIZE_MAX;

// C:'s root when QUORVEL_DRIVE_C maps nothing; empty until anchored.
std::string& driveCAnchor()
{
    static std::string folder;
    return folder;
}

// A drive's current folder while another drive is current, as the folders
// below its root ("pb/mail"; empty: the root). It holds only while the drive
// maps to the same root. DOS kept one per drive.
struct RememberedFolder {
    std::string root;
    std::string part;
};

RememberedFolder& rememberedFolder(char drive)
{
    // The index holds for letters only, 'A' giving 0 and 'Z' 25, so callers must have ruled out
    // drive 0 and other characters.
    static std::array<RememberedFolder, 26> folders;
    return folders[static_cast<std::size_t>(upperChar(drive) - 'A')];
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool hasDrive(std::string_view name)
{
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

std::string hostCurrentFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// An absolute host folder without a trailing '/' ("/" stays).
std::string settledFolder(const std::string& folder)
{
    // Works on the text alone and follows no links: "/srv/dos/../c/" becomes "/srv/c".
    std::string path = fs::absolute(fs::path(folder)).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string canonicalFolder(const std::string& folder)
{
    std::error_code ignored;
    // Resolves links in the part of the path that exists. The system reports the current folder as
    // a real path, so a root mapped through a link would not match it otherwise.
    fs::path path = fs::weakly_canonical(fs::path(folder), ignored);
    return ignored ? folder : settledFolder(path.string());
}

// The part of a host folder below root ("pb/mail", "" for the root itself),
// or nothing when the folder does not lie under root.
std::optional<std::string> partBelow(const std::string& folder, const std::string& root)
{
    if (folder == root) return std::string();
    // The added "/" keeps "/srv/pbx" from passing as a folder below "/srv/pb".
    std::string prefix = root == "/" ? root : root + "/";
    if (folder.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return folder.substr(prefix.size());
}

std::vector<std::string_view> splitParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Goes one step past the end so that the last part is cut too; doubled separators yield no
    // empty part.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text[i])) continue;
        if (i > start) parts.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return parts;
}

// The parts of a name with "." dropped and ".." taking back the part before
// it; with nothing left to take back it climbs only while allowedUp lasts
// (a relative name's way up to its drive's root), else it is dropped.
std::vector<std::string> settleParts(std::string_view text, std::size_t allowedUp)
{
    std::vector<std::string> parts;
    std::size_t climbed = 0;
    for (std::string_view part : splitParts(text)) {
        if (part == ".") continue;
        if (part != "..") {
            parts.emplace_back(part);
        } else if (!parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (climbed < allowedUp) {
            // A kept ".." is itself a part and is not taken back by the next one. With allowedUp
            // 1, "../../x" keeps the first "..", drops the second and ends as "../x".
            parts.emplace_back(part);
            ++climbed;
        }
    }
    return parts;
}

std::string joinParts(const std::vector<std::string>& parts, char separator)
{
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out.push_back(separator);
        out += part;
    }
    return out;
}

std::string underRoot(const std::string& root, const std::vector<std::string>& parts)
{
    if (parts.empty()) return root;
    return (root == "/" ? root : root + "/") + joinParts(parts, '/');
}

bool climbs(std::string_view text)
{
    for (std::string_view part : splitParts(text))
        if (part == "..") return true;
    return false;
}

// The current folder's place below its drive's root ("pb/mail"), or
// nothing when it lies on no drive.
std::optional<std::string> currentPart(char drive)
{
    if (drive == 0) return std::nullopt;
    return partBelow(canonicalFolder(hostCurrentFolder()), canonicalFolder(driveRoot(drive)));
}

// How far a relative name may climb from the current folder.
std::size_t allowedClimb()
{
    // In C:\PB\MAIL the part is "pb/mail", so two steps up are allowed.
    std::optional<std::string> part = currentPart(currentDrive());
    return part ? splitParts(*part).size() : kUnlimited;
}

std::string folderOfDrive(char drive)
{
    const RememberedFolder& remembered = rememberedFolder(drive);
    return remembered.root == driveRoot(drive) ? remembered.part : std::string();
}

void rememberFolder(char drive, const std::string& part) { rememberedFolder(drive) = {driveRoot(drive), part}; }

std::string dosShown(char drive, const std::string& part)
{
    std::string shown = std::string(1, drive) + ":\\" + joinParts(settleParts(part, 0), '\\');
    for (char& c : shown) c = upperChar(c);
    return shown;
}

}  // namespace

void anchorDriveC(const std::string& hostFolder)
{
    driveCAnchor() = settledFolder(hostFolder);
    // A relative mapping ("QUORVEL_DRIVE_D=mail") is taken from the start
    // folder once, so that neither a later cd nor a child in another folder
    // moves the drive.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string variable = std::string("QUORVEL_DRIVE_") + letter;
        // Absolute mappings stay as they are and empty ones count as none. The result goes back
        // into the environment, where driveRoot reads it and child processes inherit it.
        const char* mapped = std::getenv(variable.c_str());
        if (mapped && *mapped && *mapped != '/')
            ::setenv(variable.c_str(), settledFolder(driveCAnchor() + "/" + mapped).c_str(), 1);
    }
}

void anchorDriveCHere() { anchorDriveC(hostCurrentFolder()); }

std::string driveRoot(char letter)
{
    if (!std::isalpha(static_cast<unsigned char>(letter))) return {};
    std::string variable = "QUORVEL_DRIVE_";
    variable.push_back(upperChar(letter));
    const char* mapped = std::getenv(variable.c_str());
    if (mapped && *mapped) return settledFolder(mapped);
    if (upperChar(letter) != 'C') return {};
    // Anchoring this late also settles the relative mappings of the other drives, from the folder
    // that is current now.
    if (driveCAnchor().empty()) anchorDriveCHere();
    return driveCAnchor();
}

char currentDrive()
{
    std::string here = canonicalFolder(hostCurrentFolder());
    char best = 0;
    std::size_t bestLength = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string root = driveRoot(letter);
        if (root.empty()) continue;
        root = canonicalFolder(root);
        // With C: at /srv/dos and D: at /srv/dos/mail, the folder /srv/dos/mail/in belongs to D:.
        // When several letters share one root, C: wins, else the first letter.
        bool deeper = best == 0 || root.size() > bestLength || (root.size() == bestLength && letter == 'C');
        if (deeper && partBelow(here, root)) {
            best = letter;
            bestLength = root.size();
        }
    }
    return best;
}

// Settles the name in one of four ways: from a root, from another drive's remembered folder, from
// the current folder with "..", or by turning the separators only. The case of the letters is left
// as given.
std::optional<std::string> mapDosName(std::string_view dosName)
{
    std::string_view rest = dosName;
    char drive = 0;
    if (hasDrive(dosName)) {
        drive = upperChar(dosName[0]);
        rest.remove_prefix(2);
        if (driveRoot(drive).empty()) return std::nullopt;
    }
    std::string mapped;
    if (!rest.empty() && isSeparator(rest.front())) {
        // With the current folder on no drive, a leading separator means C:'s root.
        char on = drive != 0 ? drive : currentDrive();
        mapped = underRoot(driveRoot(on != 0 ? on : 'C'), settleParts(rest, 0));
    } else if (drive != 0 && drive != currentDrive()) {
        // The remembered folder goes in front before ".." is settled: with D: last in "mail",
        // "D:..\..\x" ends as x in D:'s root.
        mapped = underRoot(driveRoot(drive), settleParts(folderOfDrive(drive) + "/" + std::string(rest), 0));
    } else if (climbs(rest)) {
        // In C:\PB one step up is allowed, so "..\..\KEPS" becomes "../KEPS".
        mapped = joinParts(settleParts(rest, allowedClimb()), '/');
        // A name such as "pb\.." cancels itself out and leaves the current folder, which an empty
        // path would not name.
        if (mapped.empty()) mapped = ".";
    } else {
        mapped = std::string(rest);
        for (char& c : mapped)
            if (c == '\\') c = '/';
        // "C:" alone on the current drive means its current folder, while an empty name without a
        // drive stays empty.
        if (mapped.empty() && drive != 0) mapped = ".";
        return mapped;
    }
    // Settling the parts loses a trailing separator, so it is put back; a root of "/" already ends
    // in one.
    if (!rest.empty() && isSeparator(rest.back()) && mapped.back() != '/') mapped.push_back('/');
    return mapped;
}

bool driveIsValid(std::string_view dosName) { return !hasDrive(dosName) || !driveRoot(dosName[0]).empty(); }

std::string dosCurrentFolder()
{
    char drive = currentDrive();
    std::optional<std::string> part = currentPart(drive);
    return part ? dosShown(drive, *part) : hostCurrentFolder();
}

std::string dosFolderOfDrive(char letter)
{
    letter = upperChar(letter);
    if (driveRoot(letter).empty()) return {};
    // For the current drive the host's folder counts, since the remembered one is written only on
    // leaving the drive or by a cd naming it from another drive.
    if (letter == currentDrive()) return dosCurrentFolder();
    return dosShown(letter, folderOfDrive(letter));
}

bool selectDrive(char letter)
{
    letter = upperChar(letter);
    std::string root = driveRoot(letter);
    if (root.empty()) return false;
    char current = currentDrive();
    if (current == letter) return true;
    // Must happen before the chdir, after which the old drive's folder can no longer be read from
    // the host.
    if (std::optional<std::string> part = currentPart(current)) rememberFolder(current, *part);
    if (::chdir(underRoot(root, settleParts(folderOfDrive(letter), 0)).c_str()) == 0) return true;
    // The remembered folder could not be entered, perhaps because it was deleted, so it is
    // forgotten and the drive's root is tried.
    rememberFolder(letter, "");
    return ::chdir(root.c_str()) == 0;
}

bool changeDosFolder(std::string_view dosName)
{
    if (!driveIsValid(dosName) || !isDirectory(dosName)) return false;
    std::string path = hostPath(dosName);
    // Only this case moves the process; for another drive just the remembered folder changes, to
    // be entered by selectDrive later.
    if (!hasDrive(dosName) || upperChar(dosName[0]) == currentDrive()) return enterFolderOnDrive(path);
    char drive = upperChar(dosName[0]);
    // Both paths are compared with links resolved, so a link that leads out of the drive is
    // refused.
    std::optional<std::string> part = partBelow(canonicalFolder(path), canonicalFolder(driveRoot(drive)));
    if (!part) return false;
    rememberFolder(drive, *part);
    return true;
}

namespace {

// device: a three-letter device name in upper case.
bool namesDevice(std::string_view dosName, std::string_view device)
{
    std::string_view leaf = dosName.substr(dosFolderPart(dosName).size());
    // Cut at the first dot, so "pb\nul.txt.bak" still names NUL, while "nulls.txt" fails the
    // length test.
    std::string_view base = leaf.substr(0, leaf.find('.'));
    return base.size() == 3 && upperChar(base[0]) == device[0] && upperChar(base[1]) == device[1] &&
           upperChar(base[2]) == device[2];
}

}  // namespace

bool namesNulDevice(std::string_view dosName) { return namesDevice(dosName, "NUL"); }

bool namesConsoleDevice(std::string_view dosName) { return namesDevice(dosName, "CON"); }

std::string_view dosFolderPart(std::string_view dosName)
{
    std::size_t at = dosName.find_last_of("\\/:");
    return at == std::string_view::npos ? std::string_view() : dosName.substr(0, at + 1);
}

std::string dosNameInFolder(std::string_view folder, std::string_view name)
{
    std::string joined(folder);
    // A folder that already ends in a separator or colon equals its own folder part and gets
    // nothing added; an empty folder leaves the name alone.
    if (!joined.empty() && dosFolderPart(joined).size() != joined.size()) joined.push_back('\\');
    return joined + std::string(name);
}

}  // namespace quorvel::platform
