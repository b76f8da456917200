// The TrakBox operations: each walks the TrakBox's menus from its top menu
// and leads it back there, also when a prompt does not come.
#include <string>

#include "serial/ascii_upload.h"
#include "serial/trakbox_link.h"

namespace quorvel::serial {

namespace {

constexpr char kCtrlZ = 0x1A;
// The length is given because a view built from the bare literal would stop at the NUL and hold
// two characters.
constexpr std::string_view kTopMenu{"q\r\0", 3};  // q, CR and a NUL
constexpr int kKeyWaitMs = 1500;
constexpr int kBlue = 1, kYellow = 14;

// Drops the result, so it suits steps where the next key goes out whatever the TrakBox answered; a
// step that hangs on a prompt calls readTrakBoxLines itself.
void readUntilSilent(TrakBox& box, std::string_view expected = {}) { readTrakBoxLines(box, expected, 0); }

UploadSettings trakBoxUpload(const TrakBox& box) { return {box.transferDelayMs, 1, false}; }

void improperResponse(TrakBox& box, const char* text)
{
    errorBox(box.host, box.style, text, console::kMessageKeepOpen);
    console::waitForKey(box.host, kKeyWaitMs);
}

// The port opened, the notice shown and the whole screen framed for the
// TrakBox's echo. False when the port could not be opened.
bool beginMenuDialogue(TrakBox& box, const std::string& notice, bool waitForKey)
{
    // On false the callers return without closing anything; on true the caller has an open port
    // and must close it on each way out.
    if (openTrakBoxPort(box) != 0) return false;
    noticeBox(box.host, box.style, notice, console::kMessageTimed);
    if (waitForKey) console::waitForKey(box.host, kKeyWaitMs);
    console::drawFrame(box.host, box.style, 1, 1, 80, 25, kBlue, kYellow);
    box.host.screen.setWindow(2, 2, 79, 24);
    box.host.screen.clearWindow();
    return true;
}

void clearWholeScreen(TrakBox& box) { console::clearScreen(box.host, box.style.backgroundColor); }

void sendNumber(TrakBox& box, int value) { box.send(std::to_string(value) + "\r"); }

// An upload menu that did not prompt: out of it with Ctrl-Z around the box.
void uploadPromptMissing(TrakBox& box, const char* text)
{
    box.send(kCtrlZ);
    improperResponse(box, text);
    box.send(kCtrlZ);
    box.host.clock.sleepMs(1000);
}

// The end of a dialogue that went through: the TrakBox's last words read,
// back to its top menu, the port closed.
void finishDialogue(TrakBox& box)
{
    // Reading before and after the q keeps the port open for the TrakBox's answer to it;
    // quitDialogue closes at once instead.
    readUntilSilent(box);
    box.send('q');
    readUntilSilent(box);
    box.port().close();
}

// The end of a dialogue cut short.
void quitDialogue(TrakBox& box)
{
    box.send('q');
    box.port().close();
}

}  // namespace

// Two uploads share one dialogue: freq.dat follows only when the element file could be opened and
// the second prompt came. The full path ends in finishDialogue and returns, while the failures
// fall through to quitDialogue, so a new branch must take one of the two or the port stays open.
void uploadTrakBoxKeps(TrakBox& box, std::string_view elementFile, bool twoLine)
{
    std::string name(elementFile);
    if (!beginMenuDialogue(box, console::formatLine("Updating TrakBox Keps from %s", name.c_str()), true)) return;
    box.send(kTopMenu);
    readUntilSilent(box);
    // One key at a time, each reply read before the next, so a key is not sent while the previous
    // menu may still be printing.
    for (char key : {'3', '3', 'y'}) {
        box.send(key);
        readUntilSilent(box);
    }
    box.send(twoLine ? 'n' : 'a');
    if (!readTrakBoxLines(box, "Upload Kepele", 0)) {
        uploadPromptMissing(box, "Keplerian upload aborted, improper TrakBox response");
    } else {
        // Zero means only that the file was opened; an upload stopped by Esc counts as sent.
        bool keplerSent = uploadAsciiFile(box.host, box.style, box.port(), elementFile, trakBoxUpload(box)) == 0;
        // readUploadPiece stops at a Ctrl-Z without passing it on, so the end mark is sent here,
        // also after a file that could not be opened, as the TrakBox has already prompted for the
        // upload.
        box.send(kCtrlZ);
        bool seen = readTrakBoxLines(box, "Upload freq/mode", 0);
        if (seen && keplerSent) {
            bool freqSent = uploadAsciiFile(box.host, box.style, box.port(), "freq.dat", trakBoxUpload(box)) == 0;
            box.send('\r');
            if (!freqSent) {
                clearWholeScreen(box);
                errorBox(box.host, box.style, "freq.dat upload aborted, bad freq.dat file", console::kMessageKeepOpen);
                clearWholeScreen(box);
            }
            box.send(kCtrlZ);
            finishDialogue(box);
            return;
        }
        box.send(kCtrlZ);
        // Tested first, so an element file that did not open is named as the cause even when the
        // prompt failed as well.
        if (!keplerSent) {
            clearWholeScreen(box);
            improperResponse(box, "freq.dat upload aborted, bad keplerian file");
        } else {
            improperResponse(box, "freq.dat upload aborted, improper TrakBox response");
        }
    }
    quitDialogue(box);
}

void uploadStationData(TrakBox& box)
{
    if (!beginMenuDialogue(box, "Updating TrakBox Info from station.dat", true)) return;
    box.send(kTopMenu);
    readUntilSilent(box);
    box.send('4');
    readUntilSilent(box);
    box.send('2');
    if (!readTrakBoxLines(box, "Upload Station", 0)) {
        uploadPromptMissing(box, "station.dat upload aborted, improper TrakBox response");
    } else {
        bool sent = uploadAsciiFile(box.host, box.style, box.port(), "station.dat", trakBoxUpload(box)) == 0;
        // Sent whether or not the file could be opened, because the TrakBox has already prompted
        // for the upload.
        box.send('\r');
        box.send(kCtrlZ);
        box.send(kCtrlZ);
        if (sent) {
            finishDialogue(box);
            return;
        }
        clearWholeScreen(box);
        improperResponse(box, "station.dat upload aborted, bad file");
    }
    quitDialogue(box);
}

void setTrakBoxTime(TrakBox& box)
{
    if (!beginMenuDialogue(box, "Updating TrakBox Time", true)) return;
    box.send(kTopMenu);
    readUntilSilent(box);
    box.send('5');
    if (readTrakBoxLines(box, "for Real Time", 15)) {
        box.send('\r');
        // Taken before the pause, so the text is made from the clock as it stood a second before
        // it is sent; moving the pause would shift the time the TrakBox gets.
        std::string time = trakBoxTimeText(box.host.clock.now());
        box.host.clock.sleepMs(1000);
        box.send(time);
        box.send('\r');
        readUntilSilent(box);
    } else {
        box.send(kCtrlZ);
        improperResponse(box, "Time update aborted, improper TrakBox response");
        box.send('q');
        box.host.clock.sleepMs(1500);
    }
    box.port().close();
}

namespace {

// Leads the TrakBox out of its rotor menu when a prompt did not come.
void parkAborted(TrakBox& box)
{
    improperResponse(box, "antenna park aborted, improper TrakBox response");
    box.send("\r\r\rq");
    readTrakBoxLines(box, {}, 15);
}

// Shows the seconds left until a key or the deadline, the TrakBox's lines
// read meanwhile.
void waitForRotors(TrakBox& box, std::int32_t deadline)
{
    platform::Screen& screen = box.host.screen;
    do {
        readTrakBoxLines(box, {}, 15);
        screen.gotoXY(45, screen.whereY());
        // The loop still runs when the clock equals the deadline, hence the + 1: the count reads 1
        // then, and 31 at the very start of a 30 second wait.
        screen.write(
            console::formatLine("Seconds remaining: %3ld", static_cast<long>(deadline) - box.host.clock.now() + 1));
        screen.gotoXY(1, screen.whereY());
        screen.present();
        if (box.host.keyboard.keyAvailable()) {
            // The key is consumed so that it does not reach the program after the dialogue.
            box.host.keyboard.readKey();
            return;
        }
    } while (box.host.clock.now() <= deadline);
}

}  // namespace

void parkTrakBox(TrakBox& box, int azimuth, int elevation, int seconds)
{
    std::string where = console::formatLine("Parking TrakBox at azimuth %d, elevation %d", azimuth, elevation);
    if (!beginMenuDialogue(box, where, false)) return;
    box.host.screen.write(where + "\r\n" +
                          console::formatLine("Quorvel will allow %d seconds to move rotors.\r\n", seconds));
    box.send("\r\r\r");
    box.host.clock.sleepMs(200);
    box.send("qq\r");
    // The result is not checked; the first prompt that decides anything is Azimuth.
    readTrakBoxLines(box, "Select", 150);
    box.send('8');
    readTrakBoxLines(box, {}, 15);
    box.send('2');
    if (!readTrakBoxLines(box, "Azimuth:", 15)) {
        parkAborted(box);
    } else {
        sendNumber(box, azimuth);
        if (!readTrakBoxLines(box, "Elevation:", 15)) {
            parkAborted(box);
        } else {
            sendNumber(box, elevation);
            readTrakBoxLines(box, {}, 1);
            box.host.screen.write("\r\n\r\nHit any key to stop rotors and return to Quorvel\r\n\r\n");
            waitForRotors(box, box.host.clock.now() + seconds);
            box.send('\r');
            readTrakBoxLines(box, {}, 15);
            box.send('q');
            readTrakBoxLines(box, {}, 45);
        }
    }
    // Aborted dialogues arrive here as well, so parkAborted must leave the port open.
    clearWholeScreen(box);
    box.port().close();
}

namespace {

// The position number of the satellite in the listing the TrakBox prints:
// the last matching line's; 0 when none.
int findListingPosition(TrakBox& box, std::string_view satellite)
{
    int position = 0;
    std::string line;
    SilenceWatch watch(box);
    while (readReplyLine(box, line) == platform::serial::kDone) {
        // A line without a match gives 0 and must not wipe an earlier find; the line is examined
        // before the watch can end the loop.
        if (int found = listingPosition(line, satellite); found != 0) position = found;
        if (!watch.heard()) break;
    }
    return position;
}

// Shows the TrakBox's status lines in the window and answers "e" until it
// reports tracking ("*" first). Returns the progress count: -1 enabled,
// above 50 given up.
int enableTracking(TrakBox& box)
{
    platform::Screen& screen = box.host.screen;
    int progress = 0;
    std::string text;
    while (progress >= 0 && progress <= 50) {
        // A line read counts 1 and a failed read 5, so it gives up after 51 lines, 11 failed reads
        // or a mix that passes 50.
        progress += readReplyLine(box, text) == platform::serial::kDone ? 1 : 5;
        // Positions past the end give NUL, which matches no test below, so short lines fall
        // through. A match at 3 or 6 also proves the line long enough for substr(1).
        auto at = [&text](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
        auto show = [&](int row, std::string_view shown) {
            screen.gotoXY(2, row);
            screen.write(shown);
            screen.present();
        };
        if (at(6) == '[') show(2, text.substr(1));
        if (at(6) == 'U') show(3, text.substr(1));
        if (at(3) == 'H') show(4, text.substr(1));
        if (at(2) >= '0' && at(2) <= '2') {
            show(5, text);
            if (at(0) == '*') {
                progress = -1;
            } else {
                box.send('e');
            }
        }
    }
    return progress;
}

}  // namespace

void startTrakBoxTracking(TrakBox& box, std::string_view satellite)
{
    if (openTrakBoxPort(box) != 0) return;
    std::string name(satellite);
    clearWholeScreen(box);
    noticeBox(box.host, box.style,
              console::formatLine("Starting TrakBox Tracking %s, looking for position number", name.c_str()),
              console::kMessageStays);
    box.send(kTopMenu);
    box.host.clock.sleepMs(1500);
    box.send('1');
    int position = findListingPosition(box, satellite);
    if (position == 0) {
        clearWholeScreen(box);
        errorBox(box.host, box.style, console::formatLine("Error, could not find %s in TrakBox database", name.c_str()),
                 console::kMessageTimed);
        box.port().close();
        return;
    }
    sendNumber(box, position);
    box.host.clock.sleepMs(200);
    // Drops what is left of the listing, so that enableTracking does not take it for status lines.
    box.port().clearReceiveQueue();
    console::drawFrame(box.host, box.style, 1, 9, 80, 15, kBlue, kYellow);
    // Rows 10 to 14 of the screen: the title takes window row 1 and enableTracking writes rows 2
    // to 5.
    box.host.screen.setWindow(2, 10, 79, 14);
    box.host.screen.gotoXY(23, 1);
    box.host.screen.write(console::formatLine("Enabling Tracking of %s in position %d", name.c_str(), position));
    int progress = enableTracking(box);
    box.host.clock.sleepMs(200);
    box.send('i');
    // enableTracking returns either -1 or more than 50, so exactly one of this wait and the error
    // box at the end happens.
    if (progress < 0) console::waitForKey(box.host, kKeyWaitMs);
    // One cell larger on each side than the text window, so the frame is cleared too.
    box.host.screen.setWindow(1, 9, 80, 15);
    box.host.screen.setTextBackground(box.style.backgroundColor);
    box.host.screen.clearWindow();
    box.host.screen.wholeScreenWindow();
    box.port().close();
    if (progress > 50) errorBox(box.host, box.style, "Error enabling Trakbox", console::kMessageTimed);
}

void stopTrakBoxTracking(TrakBox& box)
{
    if (openTrakBoxPort(box) != 0) return;
    clearWholeScreen(box);
    noticeBox(box.host, box.style, "Stopping TrakBox Tracking", console::kMessageStays);
    box.send(kTopMenu);
    // A fixed pause stands in for reading the replies, so the port is closed without learning
    // whether tracking stopped.
    box.host.clock.sleepMs(1500);
    box.port().close();
    clearWholeScreen(box);
}

}  // namespace quorvel::serial
