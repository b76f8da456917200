// DOS names on the host file system; see files.h.
#include "platform/files.h"
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include "text/case_blind.h"

namespace quorvel::platform {

namespace {

using text::equalIgnoringCase;
using text::lowerChar;
using text::upperChar;

// The entry of folder whose name matches component whatever its case, or the component itself.
std::string findComponent(const std::string& folder, const std::string& component)
{
    // The exact spelling wins, so a folder holding both "Log" and "LOG" gives the one asked for.
    // Otherwise the first match in directory order is taken, and a name found nowhere comes back
    // as given, ready for creating a file.
    if (hostPathExists(folder + "/" + component)) return component;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return component;
    std::string found = component;
    while (dirent* entry = ::readdir(dir)) {
        if (equalIgnoringCase(entry->d_name, component)) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Name order as DOS listed names: case-folded (DOS kept names in upper
// case), the host's own order only between names that differ in case alone.
bool dosNameOrder(const std::string& a, const std::string& b)
{
    auto folded = [](char x, char y) { return upperChar(x) < upperChar(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
    // Reached only when the folded names are equal, and gives names such as "README" and "readme"
    // a fixed order, which std::sort needs for a repeatable result.
    return a < b;
}

// One part of a name (base or extension) against one part of a pattern, in
// time that grows with the product of their lengths: each mismatch goes back
// to the latest star and lets it take one more character. Going back further
// never helps, since every later piece may start anywhere after it.
bool matchPart(std::string_view pattern, std::string_view text)
{
    constexpr std::size_t kNoStar = std::string_view::npos;
    std::size_t p = 0, t = 0;
    // For "*ab" against "aab" the star first takes nothing, 'b' then fails on the second 'a', the
    // star takes one character, and "ab" matches the rest.
    std::size_t star = kNoStar, starTakesUpTo = 0;  // latest star and the text its share ends before
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starTakesUpTo = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || lowerChar(pattern[p]) == lowerChar(text[t]))) {
            ++p;
            ++t;
        } else if (star != kNoStar) {
            p = star + 1;
            t = ++starTakesUpTo;
        } else {
            return false;
        }
    }
    // Once the text has ended a '?' takes nothing, as a '*' does.
    return pattern.find_first_not_of("*?", p) == std::string_view::npos;
}

// ".NAME.tmp" beside the file: hidden, so no station wildcard finds it.
std::string hiddenTemporary(const std::string& path)
{
    // The temporary lies in the target's own folder, so the later rename stays within one file
    // system.
    std::string base = hostBaseOf(path);
    return path.substr(0, path.size() - base.size()) + "." + base + ".tmp";
}

// Flushes a folder's entries (a rename) to the disk. A file system that
// cannot sync a folder says EINVAL; its renames are as safe as it makes them.
bool syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    // Saved because close() may change errno, which the caller's fail() turns into the message.
    int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return synced;
}

std::uint16_t packedTime(const std::tm& t)
{
    // Hours, minutes and half seconds in 5, 6 and 5 bits: 13:45:30 gives 26624 + 1440 + 15 =
    // 0x6DAF. Odd seconds are rounded down.
    return static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

std::uint16_t packedDate(const std::tm& t)
{
    // tm_year counts from 1900 and DOS from 1980 in seven bits, so years are held to 1980 through
    // 2107. 15 March 2024 gives 44, 3 and 15, packed as 0x586F.
    int year = std::clamp(t.tm_year - 80, 0, 127);
    return static_cast<std::uint16_t>((year << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

}  // namespace

// An empty result means the name has no host path. Callers test for it or let the system call fail
// on it.
std::string hostPath(std::string_view dosName)
{
    std::optional<std::string> mapped = mapDosName(dosName);
    return mapped ? caseBlindPath(*mapped) : std::string();
}

// Rebuilds the path one component at a time, looking each up in the folder already resolved. With
// "/data/logs" on disk, "/DATA/Logs/New.txt" becomes "/data/logs/New.txt" when no such file
// exists. Repeated slashes shrink to one and a trailing slash is kept.
std::string caseBlindPath(std::string_view path)
{
    std::string name(path);
    if (name.empty()) return name;
    std::string result = name[0] == '/' ? "/" : "";
    bool searching = true;  // stops at the first component that does not exist
    std::size_t pos = result.size();
    while (pos <= name.size()) {
        std::size_t slash = name.find('/', pos);
        std::string component = name.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (!component.empty()) {
            std::string actual = component;
            if (searching && component != "." && component != "..")
                actual = findComponent(result.empty() ? "." : result, component);
            if (!result.empty() && result.back() != '/') result.push_back('/');
            result += actual;
            // Below a missing folder there is nothing to search, so the remaining components are
            // copied as given.
            if (searching && !hostPathExists(result)) searching = false;
        }
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    if (name.back() == '/' && result.back() != '/') result.push_back('/');
    return result;
}

bool fileExists(std::string_view dosName) { return hostPathExists(hostPath(dosName)); }

bool isDirectory(std::string_view dosName)
{
    struct stat st {};
    // stat() follows links, so a link to a folder counts as one.
    return ::stat(hostPath(dosName).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool splitDosName(std::string_view name, std::string_view& base, std::string_view& extension)
{
    // The last dot divides: "a.b.c" has the base "a.b". A leading dot is part of the base, so
    // ".profile" has no extension, while "README." has an empty one. The results are views into
    // name and live no longer than it does.
    std::size_t dot = name.rfind('.');
    bool hasExtension = dot != std::string_view::npos && dot != 0;
    base = hasExtension ? name.substr(0, dot) : name;
    extension = hasExtension ? name.substr(dot + 1) : std::string_view();
    return hasExtension;
}

bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    std::string_view patternBase, patternExtension, nameBase, nameExtension;
    splitDosName(pattern, patternBase, patternExtension);
    splitDosName(name, nameBase, nameExtension);
    // The parts are matched separately, as in DOS: "*.*" also finds "README", since its '*'
    // accepts an empty extension, but "*" alone does not find "A.TXT".
    return matchPart(patternBase, nameBase) && matchPart(patternExtension, nameExtension);
}

// Calls visit in the directory's own order and stops when it returns false. The case-blind search
// covers the folder part only; the last component is the pattern and goes to wildcardMatch().
void walkFiles(std::string_view dosPattern, FindKind kind, const std::function<bool(const FoundFile&)>& visit)
{
    std::optional<std::string> mappedName = mapDosName(dosPattern);
    if (!mappedName) return;
    const std::string& mapped = *mappedName;
    std::size_t slash = mapped.rfind('/');
    std::string folderName = slash == std::string::npos ? std::string() : mapped.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? mapped : mapped.substr(slash + 1);
    std::string folder = folderName.empty() ? std::string() : caseBlindPath(folderName);
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');

    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !wildcardMatch(pattern, name)) continue;
        FoundFile file;
        file.name = name;
        file.hostPath = folder + name;
        struct stat st {};
        // Facts come from the link's target, so a dangling link, or a file that vanished since
        // readdir(), is passed over.
        if (::stat(file.hostPath.c_str(), &st) != 0) continue;
        file.directory = S_ISDIR(st.st_mode);
        file.hidden = name[0] == '.';
        file.size = static_cast<std::uint32_t>(st.st_size);
        file.modified = st.st_mtime;
        // Directories includes hidden folders; the hidden test applies only to files, and
        // FilesAndHidden lifts it.
        bool wanted =
            kind == FindKind::Everything ||
            (kind == FindKind::Directories ? file.directory
                                           : !file.directory && (kind == FindKind::FilesAndHidden || !file.hidden));
        if (wanted && !visit(file)) break;
    }
    ::closedir(dir);
}

std::vector<FoundFile> findFiles(std::string_view dosPattern, FindKind kind)
{
    std::vector<FoundFile> found;
    walkFiles(dosPattern, kind, [&found](const FoundFile& file) {
        found.push_back(file);
        return true;
    });
    // Sorted here because walkFiles() gives no order.
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return dosNameOrder(a.name, b.name); });
    return found;
}

bool takeFileStamp(std::string_view dosName, FileStamp& stamp)
{
    // Cleared before anything can fail, so a false return leaves zeros. It also leaves zeros after
    // a name shorter than 12 characters.
    stamp.fill(0);
    std::string path = hostPath(dosName);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    std::time_t modified = st.st_mtime;
    std::tm local{};
    ::localtime_r(&modified, &local);
    // The offsets are those of a DOS find-first result: attribute at 21, time at 22, date at 24,
    // size at 26 and name from 30, with numbers low byte first.
    stamp[21] = 0x20;  // archive
    std::uint16_t time = packedTime(local), date = packedDate(local);
    stamp[22] = static_cast<std::uint8_t>(time & 0xFF);
    stamp[23] = static_cast<std::uint8_t>(time >> 8);
    stamp[24] = static_cast<std::uint8_t>(date & 0xFF);
    stamp[25] = static_cast<std::uint8_t>(date >> 8);
    auto size = static_cast<std::uint32_t>(st.st_size);
    for (std::size_t i = 0; i < 4; ++i) stamp[26 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (std::size_t i = 0; i < name.size() && i < 12; ++i)
        stamp[30 + i] = static_cast<std::uint8_t>(upperChar(name[i]));
    return true;
}

// Splits at LF or CR LF and leaves the ending out. A longer line comes in pieces: with a limit of
// 3, "abcdef" gives "abc" and then "def".
bool readLine(std::FILE* file, std::string& line, std::size_t maxLength)
{
    line.clear();
    if (!file) return false;
    maxLength = std::max<std::size_t>(maxLength, 1);  // a limit of 0 would never move on
    int c = std::fgetc(file);
    // False only when nothing was left to read. A last line without an ending still returns true,
    // and the next call returns false.
    if (c == EOF) return false;
    for (; c != EOF; c = std::fgetc(file)) {
        // Tested before the limit, so a line of exactly maxLength characters takes its ending with
        // it and no empty line follows.
        if (c == '\n') return true;
        if (c == '\r') {
            int next = std::fgetc(file);
            if (next == '\n') return true;
            if (next != EOF) std::ungetc(next, file);
            // A lone CR is kept as a character, except right at the limit,
            // where it ends the line (only one character can be pushed back).
            if (line.size() == maxLength) return true;
        } else if (line.size() == maxLength) {
            std::ungetc(c, file);
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    return true;
}

std::FILE* openFile(std::string_view dosName, const char* mode)
{
    std::string path = hostPath(dosName);
    if (path.empty()) return nullptr;
    return std::fopen(path.c_str(), mode);
}

bool OpenFile::close()
{
    if (!file_) return false;
    // Buffered data may fail to reach the disk only now, and ferror() recalls earlier failed
    // writes, so the result covers all output through this stream.
    bool whole = std::fflush(file_) == 0 && !std::ferror(file_);
    // fclose() stands first so that it runs even when whole is already false.
    whole = std::fclose(file_) == 0 && whole;
    file_ = nullptr;
    return whole;
}

std::string crlfText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An LF that already follows a CR is left alone: "a\nb\r\n" becomes "a\r\nb\r\n". Only
        // this text is looked at, so a CR LF pair must arrive in one call.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

void writeText(std::FILE* file, std::string_view text)
{
    if (!file) return;
    std::string out = crlfText(text);
    // The result is not returned; a failed write shows in the stream's error flag, which
    // OpenFile::close() checks.
    std::fwrite(out.data(), 1, out.size(), file);
}

bool readBytes(std::FILE* file, void* data, std::size_t size)
{
    return file && std::fread(data, 1, size, file) == size;
}

// Low byte first whatever the host's order: FE FF makes 65534, which becomes -2.
std::int16_t getI16(const std::uint8_t* b) { return static_cast<std::int16_t>(b[0] | (b[1] << 8)); }

std::int32_t getI32(const std::uint8_t* b)
{
    // Widened to unsigned first, because shifting a byte of 0x80 or more by 24 would overflow an
    // int.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                     (static_cast<std::uint32_t>(b[2]) << 16) |
                                     (static_cast<std::uint32_t>(b[3]) << 24));
}

// On a short read value keeps what it had, though the stream has moved past the bytes it did get.
bool readI16(std::FILE* file, std::int16_t& value)
{
    std::uint8_t b[2];
    if (!readBytes(file, b, 2)) return false;
    value = getI16(b);
    return true;
}

bool readI32(std::FILE* file, std::int32_t& value)
{
    std::uint8_t b[4];
    if (!readBytes(file, b, 4)) return false;
    value = getI32(b);
    return true;
}

void putI16(std::string& out, std::int16_t value)
{
    // Made unsigned so the shift brings in zeros: -2 is stored as FE FF, which getI16() reads
    // back.
    auto v = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void putI32(std::string& out, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool writeAll(std::FILE* file, std::string_view bytes)
{
    // Bytes go out unchanged, without the line-end conversion of writeText(). An empty view
    // succeeds on an open file.
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// New contents go to a temporary, and commit() renames it over the target. The constructor cannot
// return an error: it records one through fail(), after which write() and commit() return false.
// The default temporary name is built from target_, so target_ must be initialised first.
FileReplacement::FileReplacement(std::string_view dosName, const ReplaceNames& names)
    : target_(hostPath(dosName)),
      temporary_(names.temporary.empty() ? hiddenTemporary(target_) : hostPath(names.temporary)),
      backup_(names.backup.empty() ? std::string() : hostPath(names.backup))
{
    if (target_.empty()) {
        // No system call has failed here, so errno is set by hand for fail() to read.
        errno = ENOENT;
        fail("naming", std::string(dosName));
        return;
    }
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        fail("creating", temporary_);
        return;
    }
    // From here on the destructor removes the temporary unless commit() gets as far as the rename.
    created_ = true;
    // The new file keeps the old one's permissions, as rewriting it in place would.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd_, old.st_mode & 07777) != 0) {
        fail("setting the permissions of", temporary_);
        return;
    }
    stopHere(kReplaceOpened);
}

FileReplacement::~FileReplacement()
{
    if (fd_ >= 0) ::close(fd_);
    if (created_ && !committed_) ::unlink(temporary_.c_str());
}

bool FileReplacement::fail(const char* step, const std::string& path)
{
    // Read first, since building the message or closing the file may change errno.
    int error = errno;
    // The first failure is kept, being the cause of any that follow. Closing the descriptor then
    // blocks further steps.
    if (failure_.empty()) failure_ = std::string(step) + " " + path + ": " + std::strerror(error);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
}

// With QUORVEL_STOP_REPLACING set to a file name, a colon and a step number, the process suspends
// itself at that step until SIGCONT. The last colon divides, and the name is compared without case
// against the target's base name.
void FileReplacement::stopHere(ReplaceStep step) const
{
    const char* wanted = std::getenv("QUORVEL_STOP_REPLACING");
    if (!wanted) return;
    std::string_view text(wanted);
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || std::atoi(wanted + colon + 1) != step) return;
    if (equalIgnoringCase(text.substr(0, colon), hostBaseOf(target_))) ::raise(SIGSTOP);
}

bool FileReplacement::write(std::string_view bytes)
{
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
        // write() may take only part of the bytes, so the loop carries on with the rest. Several
        // calls append one after another.
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("writing", temporary_);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    stopHere(kReplaceWritten);
    return true;
}

// The old file under the back-up name, the previous back-up gone.
bool FileReplacement::keepBackup()
{
    // link() refuses an existing name, so the old back-up must go first; its absence is no error.
    if (::unlink(backup_.c_str()) != 0 && errno != ENOENT) return fail("removing", backup_);
    stopHere(kReplaceOldBackupGone);
    // A second name for the old file leaves the target in place, so its name is not missing while
    // the back-up is made.
    if (::link(target_.c_str(), backup_.c_str()) != 0) {
        if (errno == ENOENT) return true;  // no old file to keep
        if (errno != EPERM && errno != ENOTSUP && errno != EXDEV && errno != EMLINK) return fail("linking", backup_);
        std::optional<std::string> old = readHostFile(target_);  // a file system without hard links gets a copy
        if (!old) return fail("reading", target_);
        // The nested call writes its own message into failure_, and fail() keeps that more exact
        // text because it is no longer empty.
        if (!replaceFile(backup_, *old, &failure_)) return fail("copying to", backup_);
    }
    stopHere(kReplaceBackupKept);
    return true;
}

bool FileReplacement::commit()
{
    if (fd_ < 0) return false;
    // The contents must be on disk before the rename, or a power cut could leave the target's name
    // on an incomplete file.
    if (::fsync(fd_) != 0) return fail("syncing", temporary_);
    int fd = fd_;
    // Cleared before close(), so neither fail() nor the destructor closes the same number again,
    // which might by then belong to another file.
    fd_ = -1;
    if (::close(fd) != 0) return fail("closing", temporary_);
    stopHere(kReplaceSynced);
    // A failed back-up ends here with the target untouched; the destructor removes the temporary.
    if (!backup_.empty() && !keepBackup()) return false;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail("renaming", temporary_);
    // Set before the folder is synced, because the temporary name is gone. A false return after
    // this point means the new file is in place but the rename may not outlast a power cut.
    committed_ = true;
    stopHere(kReplaceRenamed);
    if (!syncFolder(hostFolderOf(target_))) return fail("syncing the folder of", target_);
    stopHere(kReplaceFolderSynced);
    return true;
}

bool replaceFile(std::string_view dosName, std::string_view bytes, std::string* failure)
{
    FileReplacement file(dosName);
    bool replaced = file.write(bytes) && file.commit();
    // Empty after success, so a message left from an earlier call does not linger.
    if (failure) *failure = file.failure();
    return replaced;
}

// Clears what a process that ended before its rename left behind. names must be those given to
// FileReplacement, or another temporary name is worked out.
void removeReplacementLeftover(std::string_view dosName, const ReplaceNames& names)
{
    std::string target = hostPath(dosName);
    if (target.empty()) return;
    std::string temporary = names.temporary.empty() ? hiddenTemporary(target) : hostPath(names.temporary);
    if (!temporary.empty()) ::unlink(temporary.c_str());
}

bool removeStationFile(std::string_view dosName)
{
    std::string path = hostPath(dosName);
    // A file that is already gone counts as removed; a name without a host path does not.
    return !path.empty() && (::unlink(path.c_str()) == 0 || errno == ENOENT);
}

std::optional<std::uint64_t> freeBytes(std::string_view dosFolder)
{
    std::string folder = dosFolder == "." ? std::string(".") : hostPath(dosFolder);
    struct statvfs facts {};
    if (folder.empty() || ::statvfs(folder.c_str(), &facts) != 0) return std::nullopt;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // give 4096000. The cast comes first so that the product is formed in 64 bits.
    return static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize;
}

}  // namespace quorvel::platform
