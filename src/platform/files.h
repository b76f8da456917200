// The station's files under their DOS names: mapping a DOS name to a host
// path (through the drive rule of dos_paths.h, names found
// whatever their case), DOS wildcards, directory search, the 43-byte find-file
// stamp, length-limited text lines, CR LF text output, little-endian fields
// for the binary state files, and replacing a file whole.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_paths.h"

namespace quorvel::platform {

// The host path for a DOS file or folder name, by the drive rule of
// dos_paths.h; empty for a name on a drive without a mapping. Every existing
// component is found whatever the case of its name; missing ones keep the
// case given.
std::string hostPath(std::string_view dosName);
// A host path (no drive rule) with its existing components found whatever their case.
std::string caseBlindPath(std::string_view path);
bool fileExists(std::string_view dosName);  // a file or folder of that name exists
bool isDirectory(std::string_view dosName);

// A name's base and extension, split at its last dot; a name without a dot,
// or whose only dot comes first (".profile"), is all base. True when the
// name has an extension dot.
bool splitDosName(std::string_view name, std::string_view& base, std::string_view& extension);

// DOS wildcard match of a single name (no folder part), case-blind: '?' is
// any one character (or none at the end of a part), '*' the rest of the
// part; name and extension are matched apart, so "*.*" also matches "README".
bool wildcardMatch(std::string_view pattern, std::string_view name);

enum class FindKind { Files, Directories, FilesAndHidden, Everything };

struct FoundFile {
    std::string name;      // as stored on the host
    std::string hostPath;  // full host path
    bool directory = false;
    bool hidden = false;  // host names that begin with '.'
    std::uint32_t size = 0;
    std::int64_t modified = 0;  // calendar seconds
};

// Directory search with a DOS pattern that may carry a folder part
// ("c:\pb\*.out"); results in DOS name order (case-folded), none on a
// drive without a mapping.
std::vector<FoundFile> findFiles(std::string_view dosPattern, FindKind kind = FindKind::Files);
// The same search holding none of its results: each match goes to visit
// as the host's directory gives it (in no set order, as DOS's own search
// gave them), so a folder of any size takes no more memory than one name;
// visit returns false to stop.
void walkFiles(std::string_view dosPattern, FindKind kind, const std::function<bool(const FoundFile&)>& visit);

// The DOS find-file record: bytes 0-20 reserved (zero here), 21 attribute,
// 22-23 packed time, 24-25 packed date, 26-29 size, 30-42 8.3 name.
using FileStamp = std::array<std::uint8_t, 43>;
// Stamp of a file by directory search; false (and an all-zero stamp) when missing.
bool takeFileStamp(std::string_view dosName, FileStamp& stamp);

// Reads one line of at most maxLength characters. CR LF or LF ends a line;
// the rest of a longer line is returned by the next call. False at end of file.
bool readLine(std::FILE* file, std::string& line, std::size_t maxLength);

// Opens a station file by DOS name ("r", "w", "a", "rb", "r+b", "wb" ...).
std::FILE* openFile(std::string_view dosName, const char* mode);

// A station file opened by DOS name and closed when it goes out of scope.
// For a file written to, close() tells whether everything reached the file:
// false when a write, the flush or the close failed.
class OpenFile {
public:
    OpenFile(std::string_view dosName, const char* mode) : file_(openFile(dosName, mode)) {}
    ~OpenFile() { close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    explicit operator bool() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }  // nullptr when it did not open or is closed
    bool close();

private:
    std::FILE* file_;
};

// Text output with CR LF line ends: every "\n" becomes "\r\n" (a "\r\n"
// already in the text is kept as it is).
void writeText(std::FILE* file, std::string_view text);
std::string crlfText(std::string_view text);  // the same, as bytes to write

// Little-endian fields. The readers return false on a short read.
bool readI16(std::FILE* file, std::int16_t& value);
bool readI32(std::FILE* file, std::int32_t& value);
bool readBytes(std::FILE* file, void* data, std::size_t size);
void putI16(std::string& out, std::int16_t value);
void putI32(std::string& out, std::int32_t value);
std::int16_t getI16(const std::uint8_t* bytes);
std::int32_t getI32(const std::uint8_t* bytes);
bool writeAll(std::FILE* file, std::string_view bytes);

// Rewriting a file so that a reader, or the next start after a kill or a
// power cut, finds either the old file or the new one, whole: the new bytes
// go to a temporary file in the same folder, which is flushed to the disk
// and renamed over the old file; then the folder is flushed. The old file
// may be kept under a back-up name (a hard link, or a copy where the file
// system has none) before the rename. A failed step leaves the old file in
// place and says what failed and why.
//
// For the kill test, QUORVEL_STOP_REPLACING=<file name>:<step> stops the
// process (SIGSTOP) right after that step of replacing a file of that name.
struct ReplaceNames {
    std::string temporary;  // DOS name; empty: a hidden name beside the file
    std::string backup;     // DOS name the old file is kept under; empty: none
};

enum ReplaceStep {
    kReplaceOpened = 1,     // the temporary file is created, empty
    kReplaceWritten,        // its bytes are written, maybe not yet on the disk
    kReplaceSynced,         // on the disk and closed
    kReplaceOldBackupGone,  // the previous back-up is removed (with a back-up name)
    kReplaceBackupKept,     // the old file is also under the back-up name
    kReplaceRenamed,        // the new file is in place
    kReplaceFolderSynced,
    kReplaceSteps = kReplaceFolderSynced
};

class FileReplacement {
public:
    // Creates the temporary file; opened() tells whether that went through.
    explicit FileReplacement(std::string_view dosName, const ReplaceNames& names = {});
    ~FileReplacement();  // a replacement not committed removes its temporary file
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool opened() const { return fd_ >= 0; }
    bool write(std::string_view bytes);  // false once any step has failed
    bool commit();                       // puts the new file in place
    // "<what failed> <host path>: <the system's reason>"; empty while nothing failed.
    const std::string& failure() const { return failure_; }

private:
    bool fail(const char* step, const std::string& path);
    bool keepBackup();
    void stopHere(ReplaceStep step) const;

    std::string target_, temporary_, backup_;
    int fd_ = -1;
    bool created_ = false, committed_ = false;
    std::string failure_;
};

// A whole replacement in one call; false (failure set when asked) when a step failed.
bool replaceFile(std::string_view dosName, std::string_view bytes, std::string* failure = nullptr);

// Removes what a replacement of the file that was interrupted (a kill, a
// power cut) leaves behind: its temporary file. The file itself stays.
void removeReplacementLeftover(std::string_view dosName, const ReplaceNames& names = {});

// Removes a station file; true when it is gone (or was never there). A
// removal needs no free space, so it goes through on a full disk.
bool removeStationFile(std::string_view dosName);

// The bytes an ordinary user may still write on the file system of a
// folder (DOS name, "." the current one); nothing when it cannot be asked.
std::optional<std::uint64_t> freeBytes(std::string_view dosFolder);

}  // namespace quorvel::platform
