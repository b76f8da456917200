// The message composer; see composer.h.
#include "messages/composer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/notices.h"
#include "console/time_text.h"
#include "messages/enclosure.h"
#include "messages/interpreter_line.h"
#include "messages/message_writer.h"
#include "messages/user_list.h"
#include "platform/dos_paths.h"
#include "platform/files.h"
#include "text/case_blind.h"

namespace quorvel::messages {

namespace {

constexpr int kDestinationLength = 127, kTitleLength = 63, kKeywordsLength = 63, kExpiryLength = 4;
constexpr int kTypedNameLength = 13, kBaseLength = 8, kExtensionLength = 3, kWholeNameLength = 12;
constexpr int kEmptyToneHz = 800, kEmptyToneMs = 100;
constexpr int kDialogueColor = 14, kBoxBackground = 1, kResultColor = 14;
constexpr int kDefaultFileType = 12, kMaxFileType = 255;
// The read buffer has one character more, for the terminator that fgets adds.
constexpr int kSuffixPiece = 79;
constexpr char kEscape = 27;

// Filled in stages: composeMessage sets the satellite and folder, createMessage the base and
// extension, askEnclosure the enclosure, and sendMessage the code and file type. A step that reads
// a field must come after the one that sets it.
struct Message {
    std::string satellite;  // name and message folder of the chosen entry
    std::string folder;
    std::string base, extension;
    std::string enclosure;  // full DOS name; empty for none
    int code = kCompressionNone;
    int fileType = 0;
};

// The message file's DOS name. An empty extension gives the base alone:
// "memo." would name another file on this host than the one written.
std::string messageFile(const Message& m) { return m.extension.empty() ? m.base : m.base + "." + m.extension; }

// Any code other than LHA gives "zip", kCompressionNone included, so callers rule that one out
// first.
const char* archiveExtension(int code) { return code == kCompressionLha ? "lzh" : "zip"; }

void error(ComposerContext& c, const std::string& text)
{
    scheduler::showError(c.host, c.style, text, console::kMessageWaitKey);
}

std::string satelliteMenu(const scheduler::PriorityTable& priorities)
{
    // Entries without a message folder are left out but keep their key: if the second of three has
    // none, the menu shows 1 and 3. chooseSatellite relies on this fixed link between key and
    // index.
    std::string menu = "Enter number of the desired satellite to send the message?\n\r";
    for (int k = 0; k < priorities.count(); ++k)
        if (!priorities.at(k).directory.empty())
            menu += std::string("\n\r") + satelliteKey(k) + " - " + priorities.at(k).satName;
    return menu + "\n\r0 - return to Quorvel\n\r\n\rYour Entry? ";
}

// The index of the chosen entry; nothing for 0 (or any key that is no digit).
std::optional<int> chooseSatellite(ComposerContext& c)
{
    console::clearScreen(c.host, c.style.backgroundColor);
    std::string menu = satelliteMenu(c.priorities);
    for (;;) {
        int choice = console::singleKeypressEntry(c.host, c.style, menu, true, false);
        if (choice == 0) return std::nullopt;
        // The keys count from 1 and the table from 0, so choice 3 is entry 2. The upper bound is
        // tested before the entry is read; a number past it, or an entry without a folder, shows
        // the menu again.
        if (choice <= std::min(c.priorities.count(), scheduler::kMaxPrioritySatellites) &&
            !c.priorities.at(choice - 1).directory.empty())
            return choice - 1;
    }
}

// One answer of the dialogue; nothing (the box closed, the screen cleared)
// when it holds an Esc.
std::optional<std::string> ask(ComposerContext& c, std::string_view prompt, int length)
{
    c.host.screen.write(prompt);
    std::string answer = console::readAnswer(c.host, length);
    // An Esc counts wherever it stands in the answer. An empty answer is not an abort: it comes
    // back as an empty string, and the caller decides whether to ask again, use a default or
    // accept it.
    if (answer.find(kEscape) == std::string::npos) return answer;
    console::closeBox(c.host, 0, 7);
    console::clearScreen(c.host, 0);
    return std::nullopt;
}

void openDialogue(ComposerContext& c, const std::string& satellite)
{
    // Comes before any child runs, since finish goes back to the folder that prepare remembered.
    c.child.prepare();
    c.host.screen.setTextColor(kDialogueColor);
    console::clearScreen(c.host, c.style.backgroundColor);
    console::drawFrame(c.host, c.style, 5, 7, 75, 20, kBoxBackground, kDialogueColor);
    // The window lies inside the frame, so the prompts that follow cannot write over its border.
    c.host.screen.setWindow(7, 8, 73, 19);
    c.host.screen.write("Sending Message via " + satellite + ", hit Esc Enter to abort:\r\n\r\n");
}

bool askValues(ComposerContext& c)
{
    // A reference to the context's values: each answer is stored as soon as it is given. An Esc at
    // the keywords therefore leaves the new destination and title beside the earlier keywords and
    // expiry.
    MessageValues& v = c.values;
    for (;;) {
        auto destination =
            ask(c, "Source Address: " + c.config.mycall + "\n\rDestination Address: ", kDestinationLength);
        if (!destination) return false;
        v.destination = *destination;
        if (!v.destination.empty()) break;
        console::speakerOn(c.host, c.style, kEmptyToneHz);
        c.host.clock.sleepMs(kEmptyToneMs);
        c.host.speaker.toneOff();
        // The heading takes row 1 and a blank line row 2, so the address prompt is written again
        // over itself on row 3.
        c.host.screen.gotoXY(1, 3);
    }
    auto title = ask(c, "\r\nMessage Title: ", kTitleLength);
    if (!title) return false;
    v.title = *title;
    auto keywords = ask(c, "\r\nKey words: ", kKeywordsLength);
    if (!keywords) return false;
    v.keywords = *keywords;
    auto expiry = ask(c, "\r\nExpire time in days [2]:", kExpiryLength);
    if (!expiry) return false;
    // An empty answer takes the 2 shown in the prompt; other text is kept as typed, without a
    // check here.
    v.expireDays = expiry->empty() ? "2" : *expiry;
    return true;
}

std::string headerBlock(ComposerContext& c, const console::PassTimeText& now)
{
    const MessageValues& v = c.values;
    // The time and date come from the same instant that createMessage uses for an automatic file
    // name, so header and name agree.
    return "To:    " + v.destination + "\nFrom:  " + c.config.mycall + "\nTime:  " + now.time +
           " UTC\nDate:  " + now.date + "\nTitle: " + v.title + "\n----------------\n";
}

// The station's signature file, copied as it is (lines of any length).
void copySuffixFile(ComposerContext& c, std::FILE* message)
{
    // The signature is optional: with no file set, or one that cannot be opened, the message
    // simply goes without it and no error is shown.
    if (c.config.suffixFile.empty()) return;
    platform::OpenFile suffix(c.config.suffixFile, "r");
    if (!suffix) return;
    char piece[kSuffixPiece + 1];
    std::string text;
    while (std::fgets(piece, sizeof piece, suffix.get())) text += piece;
    // A line longer than 79 characters arrives in several pieces; joining them before the write
    // puts it together again.
    platform::writeText(message, text);
}

// The message text file before the editor; false after its error box. It
// is made new: a file of that name that appeared meanwhile is not replaced.
bool writeMessageText(ComposerContext& c, const std::string& name, const console::PassTimeText& now)
{
    platform::OpenFile file(name, "wx");
    if (!file) {
        error(c, console::formatLine("Cannot open file %s", name.c_str()));
        return false;
    }
    // The order of the writes is the order in the text: header block if set, greeting, then
    // signature.
    if (c.config.addMessageHeader == 1) platform::writeText(file.get(), headerBlock(c, now));
    platform::writeText(file.get(), greetingLine(c.config.greeting, correspondentName(c.values.destination)));
    copySuffixFile(c, file.get());
    return true;
}

// The files of the current folder this composition makes and later deletes:
// the message file, the editor's back-up and the archives the compressor
// setting asks for.
std::vector<std::string> filesMadeHere(ComposerContext& c, const Message& m)
{
    // Must agree with what compress and the editor create. For memo.txt and a compressor setting
    // of "a" the list is memo.txt, memo.bak, memo.zip and memo.lzh.
    std::vector<std::string> names{messageFile(m), m.base + ".bak"};
    char letter = c.config.compressor.empty() ? '\0' : text::lowerChar(c.config.compressor.front());
    if (letter == 'z' || letter == 'a') names.push_back(m.base + ".zip");
    if (letter == 'l' || letter == 'a') names.push_back(m.base + ".lzh");
    return names;
}

// False, after the existing-file box, when a file the composition would
// make (and so replace, and in the clean-up delete) is already there: a
// station file named as the message stays untouched.
bool namesAreFree(ComposerContext& c, const Message& m, const std::string& upload)
{
    for (const std::string& name : filesMadeHere(c, m)) {
        if (!platform::fileExists(name)) continue;
        std::string here = platform::dosCurrentFolder();
        error(c, console::formatLine("Error, %s already exists\r\n in dir %s\r\n", name.c_str(), here.c_str()));
        return false;
    }
    // The upload file lies in the satellite's message folder, not the current one, so it is
    // checked apart from the list and reported with that folder.
    if (!platform::fileExists(upload)) return true;
    error(c, console::formatLine("Error, %s.out already exists\r\n in dir %s\r\n", m.base.c_str(), m.folder.c_str()));
    return false;
}

// Names the message and checks every name before any file is made, then
// creates the message file; false when the message ends here.
bool createMessage(ComposerContext& c, Message& m, std::string& upload)
{
    // The clock is read once, for both the automatic name and the header block.
    console::PassTimeText now = console::formatPassTime(c.host.clock.now(), {false, true, true, false});
    bool typed = c.config.useTimeMsgName != 1;
    std::string name = now.time + ".msg";
    if (typed) {
        auto answer = ask(c, "\r\nMessage Input Filename including Extension: ", kTypedNameLength);
        if (!answer) return false;
        name = answer->empty() ? "quorvel.msg" : *answer;
    }
    // Base and extension are filled in even when the lengths are wrong; the false result ends the
    // message before they are used.
    bool fits = splitMessageName(name, m.base, m.extension);
    // The name later stands unquoted on editor, compressor and interpreter lines, so characters
    // with a meaning there are refused: "a+b.msg" fits the lengths but stops here. Folder marks
    // are refused too, which keeps the message in the current folder.
    if (fits && !isSafeDosName(name, false)) {
        error(c, console::formatLine("Cannot open file %s", name.c_str()));
        return false;
    }
    if (!fits) {
        error(c, "Message name length error");
        return false;
    }
    upload = platform::dosNameInFolder(m.folder, m.base + ".out");
    // The order matters: the text file is created only after every name has been found free, so a
    // refusal leaves nothing behind to delete.
    return namesAreFree(c, m, upload) && writeMessageText(c, name, now);
}

// SendEnclosure with m.enclosure set.
EnclosureChoice askEnclosure(ComposerContext& c, Message& m)
{
    char letter = c.config.compressor.empty() ? '\0' : c.config.compressor.front();
    // An enclosure travels inside an archive, so without one of these settings the chooser is not
    // opened. The simple question remains: 1 aborts, any other result sends the message alone.
    if (letter != 'z' && letter != 'l' && letter != 'a')
        return console::singleKeypressEntry(c.host, c.style, "Enter 1 to abort, hit return to send message?", false,
                                            false) == 1
                   ? EnclosureChoice::AbortMessage
                   : EnclosureChoice::NoEnclosure;
    // A copy, because chooseEnclosure changes it: it goes in as the starting folder and, for
    // SendEnclosure, comes back as the file's full name.
    std::string path = c.config.msgDir;
    EnclosureChoice result = chooseEnclosure(c.host, c.style, path);
    if (result == EnclosureChoice::SendEnclosure) m.enclosure = path;
    return result;
}

void runChild(ComposerContext& c, const std::string& command)
{
    // The result of run is not looked at. A compressor that made no archive shows up in the
    // automatic choice through the missing file's size.
    c.child.run(command);
    c.child.finish();
}

void compressWith(ComposerContext& c, const Message& m, const char* command, const char* extension)
{
    // Gives for example "pkzip -a memo.zip memo.msg " with the enclosure's full name after the
    // last blank, or nothing there when none was chosen. The names are not quoted, which is why
    // createMessage and findEnclosure refuse blanks in them.
    std::string line = console::formatLine("%s %s.%s %s ", command, m.base.c_str(), extension, messageFile(m).c_str());
    runChild(c, line + m.enclosure);
}

long sizeOrMissing(const std::string& name)
{
    std::vector<platform::FoundFile> found = platform::findFiles(name);
    return found.empty() ? kMissingFileSize : static_cast<long>(found.front().size);
}

int automaticChoice(ComposerContext& c, const Message& m)
{
    long zip = sizeOrMissing(m.base + ".zip"), lzh = sizeOrMissing(m.base + ".lzh");
    long plain = sizeOrMissing(messageFile(m));
    // A tie goes to PKZIP. Sizes of 900 for the zip and 850 for the lzh choose LHA; 900 and 900
    // choose PKZIP. If both are missing they tie as well, and the next test then falls back to the
    // plain text when there is no enclosure.
    int code = lzh < zip ? kCompressionLha : kCompressionPkzip;
    long chosen = code == kCompressionLha ? lzh : zip;
    // With an enclosure the archive stays even if it is larger, since the plain text does not
    // contain the enclosed file. Without one, plain text is sent when the archive is larger or the
    // text is under the threshold: at a threshold of 500, a text of 400 bytes goes uncompressed
    // whatever the archives measure.
    if (m.enclosure.empty() && (chosen > plain || plain < c.config.compressionThreshold)) code = kCompressionNone;
    // These two lines delete the archives not being sent, both of them for kCompressionNone.
    // cleanUp relies on this, as it deletes just the archive named by the code.
    if (code != kCompressionPkzip) runInterpreterLine(c.host, "del " + m.base + ".zip");
    if (code != kCompressionLha) runInterpreterLine(c.host, "del " + m.base + ".lzh");
    std::string text =
        console::formatLine("File Size Results: \r\nPKZIP: %8s.zip - %ld bytes\r\nLHARC: %8s.lzh - %ld bytes\r\n",
                            m.base.c_str(), zip, m.base.c_str(), lzh);
    // The plain size is listed only where sending the plain text was possible.
    if (m.enclosure.empty())
        text += console::formatLine("\rUNCMP: %8s.%3s - %ld bytes", m.base.c_str(), m.extension.c_str(), plain);
    const char* sent = code == kCompressionNone ? m.extension.c_str() : archiveExtension(code);
    text += console::formatLine("\r\n\nSending file %s.%s (type %d)", m.base.c_str(), sent, code);
    console::messageBox(c.host, c.style, text, console::kMessageWaitKey, kBoxBackground, kResultColor, 2000);
    return code;
}

int compress(ComposerContext& c, const Message& m)
{
    const std::string& compressor = c.config.compressor;
    char letter = compressor.empty() ? '\0' : text::lowerChar(compressor.front());
    // The setting 'a' runs both compressors in turn, so that both archives exist before their
    // sizes are compared.
    if (letter == 'z' || letter == 'a') compressWith(c, m, "pkzip -a", "zip");
    if (letter == 'l' || letter == 'a') compressWith(c, m, "lha a", "lzh");
    if (letter == 'l') return kCompressionLha;
    if (letter != 'z' && letter != 'a') return kCompressionNone;
    return compressor.front() == 'a' ? automaticChoice(c, m) : kCompressionPkzip;
}

int askFileType(ComposerContext& c)
{
    std::string prompt =
        "Enter file type number:\r\n12  - Default, Multiple files (one or more non- ASCII)\r\n13  - Multiple files "
        "(all ASCII)\r\n    - Other type, from 1 to 255\r\n? ";
    // An entry of 13 is kept, while 0 and 300 both become 12.
    int type = console::enterNumber(c.host, c.style, prompt);
    console::clearScreen(c.host, c.style.backgroundColor);
    // The header holds it in one byte: anything outside 1-255 is the default.
    return type < 1 || type > kMaxFileType ? kDefaultFileType : type;
}

void cleanUp(ComposerContext& c, const Message& m)
{
    // The copy has to come before the delete below, which removes its source.
    if (!c.config.msgDir.empty()) runInterpreterLine(c.host, "copy " + messageFile(m) + " " + c.config.msgDir);
    if (c.config.deleteMsgSource == 1) runInterpreterLine(c.host, "del " + messageFile(m));
    runInterpreterLine(c.host, "del " + m.base + ".bak");
    // Without compression the body was the message file itself, so there is no archive to delete.
    if (!c.config.compressor.empty() && m.code != kCompressionNone)
        runInterpreterLine(c.host, "del " + m.base + "." + archiveExtension(m.code));
}

// From the editor on: enclosure, compression, the upload file, clean-up.
void sendMessage(ComposerContext& c, Message& m, const std::string& upload)
{
    // The editor works on the file that writeMessageText has just made; what it saves is what is
    // compressed and sent.
    runChild(c, c.config.editor + " " + messageFile(m));
    EnclosureChoice enclosure = askEnclosure(c, m);
    if (enclosure == EnclosureChoice::AbortMessage) {
        // At this point neither an archive nor the upload file exists, so the message file and the
        // editor's back-up are all there is to remove.
        runInterpreterLine(c.host, "del " + messageFile(m));
        runInterpreterLine(c.host, "del " + m.base + ".bak");
        console::clearScreen(c.host, c.style.backgroundColor);
        return;
    }
    m.code = compress(c, m);
    // Comes after compression and is asked only when an enclosure goes along; otherwise the type
    // stays 0.
    if (enclosure == EnclosureChoice::SendEnclosure && !c.config.compressor.empty()) m.fileType = askFileType(c);
    std::string body = m.code == kCompressionNone ? messageFile(m) : m.base + "." + archiveExtension(m.code);
    UploadRequest request{c.values, c.config.mycall, body, upload, m.code, m.fileType};
    // On failure the function returns before cleanUp, so the message text and any archive stay in
    // the current folder.
    if (writeMessageFile(c.host, c.style, request) != 0) return;
    cleanUp(c, m);
    console::clearScreen(c.host, c.style.backgroundColor);
    c.host.screen.setCursorVisible(false);
}

}  // namespace

// Entry 0 gives '1', entry 8 gives '9', entry 9 gives 'a', and from there k + 88 continues the
// letters: entry 10 is 98, which is 'b'.
char satelliteKey(int k) { return static_cast<char>(k < 9 ? '1' + k : k == 9 ? 'a' : k + 88); }

bool splitMessageName(std::string_view name, std::string& base, std::string& extension)
{
    std::string whole(name);
    // The added dot lets a name without extension pass through the same split, and it counts in
    // the whole length. At most 8 + 1 + 3 = 12 characters pass; "letter01.text" fails on its
    // four-letter extension.
    if (whole.find('.') == std::string::npos) whole += '.';
    std::size_t dot = whole.find('.');
    base = whole.substr(0, dot);
    extension = whole.substr(dot + 1);
    return !base.empty() && base.size() <= kBaseLength && extension.size() <= kExtensionLength &&
           whole.size() <= kWholeNameLength;
}

void composeMessage(ComposerContext& c)
{
    std::optional<int> chosen = chooseSatellite(c);
    if (!chosen) return;
    Message m;
    m.satellite = c.priorities.at(*chosen).satName;
    m.folder = c.priorities.at(*chosen).directory;
    openDialogue(c, m.satellite);
    std::string upload;
    // An Esc in askValues means createMessage is not called, and upload is filled in before
    // sendMessage needs it.
    if (!askValues(c) || !createMessage(c, m, upload)) return;
    sendMessage(c, m, upload);
}

}  // namespace quorvel::messages
