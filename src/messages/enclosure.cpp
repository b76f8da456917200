// The enclosure chooser and its directory listing; see enclosure.h.
#include "messages/enclosure.h"

#include <algorithm>
#include <vector>

#include "host/keyboard.h"
#include "messages/interpreter_line.h"
#include "platform/files.h"
#include "text/case_blind.h"

namespace quorvel::messages {

namespace {

namespace key = platform::key;

constexpr int kListBackground = 1, kFrameColor = 14, kCommandBackground = 0;
// A step of 13 leaves one blank column after a name of the full 12 characters.
constexpr int kColumnStep = 13, kNameWidth = 12;
constexpr int kNotFoundWaitMs = 2000;
constexpr int kPathLength = 58, kMaskLength = 18, kFileNameLength = 12;
constexpr const char* kAnyFile = "*.*";

void writeAt(platform::Host& host, int x, int y, std::string_view text)
{
    host.screen.gotoXY(x, y);
    host.screen.write(text);
}

void drawListFrame(platform::Host& host, const console::ConsoleStyle& style, const std::string& pattern)
{
    console::drawFrame(host, style, 1, 1, 80, 21, kListBackground, kFrameColor);
    std::string title = " Path=" + pattern + " ";
    // Places the title a little left of the middle: one of 20 characters starts at 40 - 10 - 4 =
    // 26. A long path would give a column below 1, so 1 is the least.
    writeAt(host, std::max(1, 40 - static_cast<int>(title.size()) / 2 - 4), 1, title);
    // Set last, after the title is on the border: from here positions count inside the frame, as
    // Listing expects.
    host.screen.setWindow(2, 2, 79, 20);
}

std::vector<std::string> listedNames(const std::vector<platform::FoundFile>& found, bool directories)
{
    std::vector<std::string> names;
    for (const platform::FoundFile& file : found) {
        if (file.hidden) continue;
        // Folders in capitals and files in small letters can be told apart on the screen. Changing
        // the case before the sort also makes the order independent of how names are stored.
        std::string name = directories ? text::upperCase(file.name) : text::lowerCase(file.name);
        // Cut for the display; findEnclosure works from the name the operator types, not from this
        // list.
        names.push_back(name.substr(0, kNameWidth));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Writes the names from slot on, one page after the other.
class Listing {
public:
    Listing(platform::Host& host, const console::ConsoleStyle& style, std::string pattern)
        : host_(host), style_(style), pattern_(std::move(pattern))
    {
    }

    void write(const std::vector<std::string>& names, const char* more)
    {
        for (const std::string& name : names) {
            // Tested before a name is written, so a list that exactly fills the page ends without
            // asking for a key. slot_ carries over between calls, which puts the files straight
            // after the folders.
            if (slot_ == kNamesPerPage) nextPage(more);
            writeAt(host_, column(), row(), name);
            ++slot_;
        }
    }
    // A text in the slot after the last name.
    void writeAfter(std::string_view text) { writeAt(host_, column(), row(), text); }

private:
    // The third name of a row, at remainder 2, starts at column 1 + 2 * 13 = 27.
    int column() const { return 1 + (slot_ % kNamesPerRow) * kColumnStep; }
    int row() const { return 1 + slot_ / kNamesPerRow; }
    // A full page waits for a key before the next name is written.
    void nextPage(const char* more)
    {
        // The prompt uses the rows below the list, so drawListFrame must set the list window again
        // before the next name is written.
        host_.screen.setWindow(1, 22, 80, 25);
        host_.screen.setTextBackground(kCommandBackground);
        host_.screen.clearWindow();
        writeAt(host_, 20, 1, std::string("...More ") + more + ", hit any key to Continue...");
        console::readKey(host_);
        drawListFrame(host_, style_, pattern_);
        slot_ = 0;
    }

    platform::Host& host_;
    const console::ConsoleStyle& style_;
    std::string pattern_;
    int slot_ = 0;
};

std::string fullName(std::string_view path, std::string_view fileName)
{
    return platform::dosNameInFolder(path, fileName);
}

// The enclosure's full name with its file name as stored, or empty when no
// such file exists (or its name may not stand on a command line).
std::string findEnclosure(std::string_view path, std::string_view fileName)
{
    std::string name = fullName(path, fileName);
    // The name is checked before the disk is asked, because compressWith later puts it unquoted on
    // a command line. An empty result makes chooseEnclosure show its "cannot find" text.
    if (!isSafeDosName(name, true) || !platform::fileExists(name) || platform::isDirectory(name)) return {};
    std::vector<platform::FoundFile> found = platform::findFiles(name, platform::FindKind::FilesAndHidden);
    // One match gives the name as stored on disk; with none or several, the typed name stands.
    return found.size() == 1 ? fullName(path, found.front().name) : name;
}

// The command area under the listing, with the current file name.
void drawCommandArea(platform::Host& host, const console::ConsoleStyle& style, const std::string& fileName)
{
    console::drawFrame(host, style, 1, 22, 80, 25, kCommandBackground, kFrameColor);
    const std::string title = " File to be enclosed? ";
    writeAt(host, 40 - static_cast<int>(title.size()) / 2, 1, title);
    host.screen.setWindow(2, 23, 79, 24);
    host.screen.setTextBackground(kCommandBackground);
    writeAt(host, 50, 1, std::string(21, ' '));
    writeAt(host, 1, 1, "F1:None  F2:Send  F3:Abort msg  F4:Path  F5:Mask  F6:Filename = " + fileName + " ");
    writeAt(host, 2, 2, "Command? ");
    host.screen.setCursorVisible(true);
}

std::string askFor(platform::Host& host, const char* prompt, int length)
{
    writeAt(host, 2, 2, prompt);
    std::string answer = console::readAnswer(host, length);
    writeAt(host, 2, 2, std::string(51, ' '));
    return answer;
}

}  // namespace

bool isSafeDosName(std::string_view name, bool withFolders)
{
    // A leading dash would make a program read the name as an option.
    if (name.empty() || name.front() == '-') return false;
    // On a command line a blank separates arguments, < > and | redirect, % marks variables, and *
    // and ? can match several files.
    constexpr std::string_view kNeverInNames = " \"*+,;<=>?[]|%";
    constexpr std::string_view kFolderMarks = "\\/:";
    for (char c : name) {
        // The cast keeps bytes above 127 positive, so accented letters of a DOS code page are not
        // taken for control characters.
        if (static_cast<unsigned char>(c) < 32 || c == 127 || kNeverInNames.find(c) != std::string_view::npos)
            return false;
        // Used for message names, where "C:memo" or "sub\memo" would lead out of the current
        // folder.
        if (!withFolders && kFolderMarks.find(c) != std::string_view::npos) return false;
    }
    return true;
}

void listDirectory(platform::Host& host, const console::ConsoleStyle& style, std::string_view path,
                   std::string_view mask)
{
    std::string pattern = fullName(path, mask);
    // The mask applies to folders as well as files, so "*.txt" also hides the folders that do not
    // match it.
    std::vector<std::string> folders = listedNames(platform::findFiles(pattern, platform::FindKind::Directories), true);
    std::vector<std::string> files = listedNames(platform::findFiles(pattern, platform::FindKind::Files), false);
    drawListFrame(host, style, pattern);
    Listing listing(host, style, pattern);
    listing.write(folders, "Directories");
    listing.write(files, "Files");
    if (files.empty()) listing.writeAfter("No Files Found");
}

EnclosureChoice chooseEnclosure(platform::Host& host, const console::ConsoleStyle& style, std::string& path)
{
    std::string mask = kAnyFile, fileName;
    console::clearScreen(host, style.backgroundColor);
    host.screen.setCursorVisible(false);
    EnclosureChoice result = EnclosureChoice::NoEnclosure;
    int lastKey = 0;
    for (bool choosing = true; choosing;) {
        // F2 and F6 change neither path nor mask, so the listing on the screen still holds; other
        // keys read the directory again. The starting value 0 gives the first listing.
        if (lastKey != key::kF6 && lastKey != key::kF2) listDirectory(host, style, path, mask);
        drawCommandArea(host, style, fileName);
        lastKey = console::readKey(host);
        switch (lastKey) {
        case key::kF1: choosing = false; break;
        case key::kF2: {
            // F2 without a file name ends the choice like F1, with NoEnclosure.
            if (fileName.empty()) {
                choosing = false;
                break;
            }
            std::string found = findEnclosure(path, fileName);
            if (!found.empty()) {
                // From here fileName holds the full name instead of a bare one, which is why the
                // loop must end at once and why the path is not joined to it again below.
                fileName = found;
                result = EnclosureChoice::SendEnclosure;
                choosing = false;
                break;
            }
            console::beep(host, style);
            writeAt(host, 2, 2, "cannot find " + fullName(path, fileName) + ", try a new path or filename");
            host.screen.present();  // shown for the whole wait
            host.clock.sleepMs(kNotFoundWaitMs);
            writeAt(host, 2, 2, std::string(60, ' '));
            break;
        }
        case key::kF3:
            result = EnclosureChoice::AbortMessage;
            choosing = false;
            break;
        // The path is taken as typed; a folder that does not exist shows itself in the next
        // listing or when F2 finds no file.
        case key::kF4: path = askFor(host, "Enter path? ", kPathLength); break;
        case key::kF5:
            mask = askFor(host, "Enter mask? ", kMaskLength);
            // An empty answer brings back the mask for all files.
            if (mask.empty()) mask = kAnyFile;
            break;
        case key::kF6: fileName = askFor(host, "Enter filename? ", kFileNameLength); break;
        default: break;
        }
    }
    host.screen.setTextBackground(kCommandBackground);
    runInterpreterLine(host, "del dir.txt");
    // Only the SendEnclosure result is a checked file name; after the other results the caller
    // should not use path as one.
    path = result == EnclosureChoice::SendEnclosure ? fileName : fullName(path, fileName);
    console::clearScreen(host, kCommandBackground);
    return result;
}

}  // namespace quorvel::messages
