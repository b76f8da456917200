// The interpreter's file commands: del/erase, copy, ren/rename (with DOS
// wildcards), type, md and rd; see command_interpreter.h. Every file is
// reached through drive_files.h, beneath its drive's root.
#include "dos/command_interpreter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos_paths.h"
#include "platform/drive_files.h"
#include "platform/host_files.h"
#include "text/command_words.h"

namespace quorvel::platform {

namespace {

std::string renamedPart(std::string_view pattern, std::string_view source)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '*') {
            if (i < source.size()) out += source.substr(i);
            break;
        }
        if (pattern[i] != '?')
            out.push_back(pattern[i]);
        else if (i < source.size())
            out.push_back(source[i]);
    }
    return out;
}

// The DOS name a wildcard copy target gives one source: the target's folder
// and the name its pattern makes of the source's.
std::string patternedTarget(std::string_view target, std::string_view sourceName)
{
    std::string_view folder = dosFolderPart(target);
    return std::string(folder) + renamedName(target.substr(folder.size()), sourceName);
}

bool copyContents(const std::string& from, const std::string& to, bool append)
{
    std::FILE* in = openOnDrive(from, "rb");
    if (!in) return false;
    std::FILE* out = openOnDrive(to, append ? "ab" : "wb");
    bool ok = out != nullptr;
    char buffer[32768];
    std::size_t got = 0;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, got, out) == got;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    return ok;
}

}  // namespace

std::string renamedName(std::string_view pattern, std::string_view sourceName)
{
    std::string_view patternBase, patternExtension, sourceBase, sourceExtension;
    bool patternDot = splitDosName(pattern, patternBase, patternExtension);
    splitDosName(sourceName, sourceBase, sourceExtension);
    if (!patternDot && !pattern.empty() && pattern.back() == '.') patternBase = pattern.substr(0, pattern.size() - 1);
    std::string name = renamedPart(patternBase, sourceBase);
    std::string extension = patternDot ? renamedPart(patternExtension, sourceExtension) : std::string();
    return extension.empty() ? name : name + "." + extension;
}

void CommandInterpreter::deleteFiles(std::string_view rest)
{
    std::vector<std::string> names = nonSwitchWords(rest);
    if (names.empty()) complain("Required parameter missing");
    for (std::string name : names) {
        if (!onValidDrive(name)) continue;
        // A link goes itself, whatever it leads to; what it leads to stays.
        if (!hasWildcard(name) && isSymbolicLink(hostPath(name))) {
            if (!removeFromDrive(hostPath(name))) complain("Access denied");
            continue;
        }
        if (isDirectory(name)) name = dosNameInFolder(name, "*.*");  // "del \temp" empties the folder, as on DOS
        if (std::string_view(name).substr(dosFolderPart(name).size()) == "*.*" && !confirmDeleteAll()) continue;
        std::vector<FoundFile> files = findFiles(name, FindKind::Files);
        if (files.empty()) complain("File not found");
        for (const FoundFile& file : files)
            if (!removeFromDrive(file.hostPath)) complain("Access denied");
    }
}

void CommandInterpreter::copyFiles(std::string_view rest)
{
    std::vector<std::string> words = nonSwitchWords(rest);
    if (words.empty()) {
        complain("Required parameter missing");
        return;
    }
    const std::string& sourceNames = words[0];
    std::string target = words.size() > 1 ? words[1] : std::string(".");
    if (!onValidDrive(sourceNames) || !onValidDrive(target)) return;
    std::vector<FoundFile> sources = findCopySources(sourceNames);
    bool intoFolder = isDirectory(target) || std::string_view("\\/:").find(target.back()) != std::string_view::npos;
    bool patterned = hasWildcard(target);
    // Several sources into one named file are joined, as DOS does.
    bool join = !intoFolder && !patterned &&
                (sourceNames.find('+') != std::string::npos || hasWildcard(sourceNames) || sources.size() > 1);
    int copied = 0;
    std::string joined = hostPath(target);
    for (const FoundFile& source : sources) {
        std::string destination = joined;
        if (intoFolder)
            destination = hostPath(dosNameInFolder(target, source.name));
        else if (patterned)
            destination = hostPath(patternedTarget(target, source.name));
        if (sameHostFile(source.hostPath, destination)) {
            complain(join ? "Content of destination lost before copy" : "File cannot be copied onto itself");
            continue;
        }
        bool append = join && copied > 0;
        if (!copyContents(source.hostPath, destination, append)) {
            complain("File creation error - " + source.name);
            continue;
        }
        if (!join) copyModificationTime(source.hostPath, destination);  // a DOS copy keeps the date and time
        if (!join || copied == 0) ++copied;
    }
    char counted[40];
    std::snprintf(counted, sizeof counted, "%9d file(s) copied", copied);
    say(counted);
}

// The files a copy takes: names joined by '+', each a file, a pattern or a
// folder (all its files); a name that finds nothing is reported.
std::vector<FoundFile> CommandInterpreter::findCopySources(const std::string& sourceNames)
{
    std::vector<FoundFile> sources;
    for (std::size_t pos = 0; pos <= sourceNames.size();) {
        std::size_t plus = std::min(sourceNames.find('+', pos), sourceNames.size());
        std::string piece = sourceNames.substr(pos, plus - pos);
        pos = plus + 1;
        if (piece.empty()) continue;
        std::vector<FoundFile> found =
            findFiles(isDirectory(piece) ? dosNameInFolder(piece, "*.*") : piece, FindKind::Files);
        if (found.empty()) complain("File not found - " + piece);
        sources.insert(sources.end(), found.begin(), found.end());
    }
    return sources;
}

void CommandInterpreter::renameFiles(std::string_view rest)
{
    std::vector<std::string> words = nonSwitchWords(rest);
    if (words.size() < 2) {
        complain("Required parameter missing");
        return;
    }
    if (!dosFolderPart(words[1]).empty()) {
        complain("Invalid parameter");
        return;
    }
    if (!onValidDrive(words[0])) return;
    std::vector<FoundFile> files = findFiles(words[0], FindKind::Files);
    if (files.empty()) complain("Duplicate file name or file not found");
    for (const FoundFile& file : files) {
        std::string folder = file.hostPath.substr(0, file.hostPath.size() - file.name.size());
        std::string wanted = folder + renamedName(words[1], file.name);
        std::string existing = hostPath(wanted);
        bool taken = fileExists(existing) && !sameHostFile(existing, file.hostPath);
        if (taken || !renameOnDrive(file.hostPath, wanted)) complain("Duplicate file name or file not found");
    }
}

std::optional<std::string> CommandInterpreter::singleName(std::string_view rest)
{
    std::vector<std::string> names = nonSwitchWords(rest);
    if (names.empty()) {
        complain("Required parameter missing");
        return std::nullopt;
    }
    if (!onValidDrive(names[0])) return std::nullopt;
    return names[0];
}

// MD and RD take one folder each, as DOS's did; RD only an empty one.
void CommandInterpreter::makeFolder(std::string_view rest)
{
    std::optional<std::string> name = singleName(rest);
    if (!name) return;
    if (!makeFolderOnDrive(hostPath(*name))) complain("Unable to create directory");
}

void CommandInterpreter::removeFolder(std::string_view rest)
{
    std::optional<std::string> name = singleName(rest);
    if (!name) return;
    std::string path = hostPath(*name);
    if (sameHostFile(path, ".")) {
        complain("Attempt to remove current directory - " + *name);
        return;
    }
    bool driveRootNamed = false;  // a drive's root is never removed, even when empty
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (!driveRoot(letter).empty() && sameHostFile(path, driveRoot(letter))) driveRootNamed = true;
    if (driveRootNamed || !removeFolderFromDrive(path)) {
        complain("Invalid path, not directory,");
        complain("or directory not empty");
    }
}

// TYPE shows a text file as it is, up to a Ctrl-Z that ends it, one block
// at a time: a file of any size (or a device that never ends) takes no more
// memory than the block. A write that fails ends it.
void CommandInterpreter::typeFile(std::string_view rest)
{
    std::optional<std::string> name = singleName(rest);
    if (!name) return;
    std::FILE* file = openOnDrive(hostPath(*name), "rb");
    if (!file) {
        complain("File not found - " + *name);
        return;
    }
    char block[32768];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        const char* end = static_cast<const char*>(std::memchr(block, kEndOfFile, got));
        std::size_t shown = end ? static_cast<std::size_t>(end - block) : got;
        if (std::fwrite(block, 1, shown, streams_.out) != shown || end) break;
    }
    std::fclose(file);
    std::fflush(streams_.out);
}

}  // namespace quorvel::platform
