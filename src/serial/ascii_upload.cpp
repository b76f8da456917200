/*
 * Feeds an open file to a serial port in pieces: each is read with its DOS line ending folded to a
 * line feed, converted to carriage return form, queued and drained, and then the bytes that
 * arrived meanwhile are echoed before the next piece is read. Esc or a failed wait ends the loop,
 * while the wrapper that opens the file by name reports only whether it could be opened.
 */
#include "serial/ascii_upload.h"

#include "platform/files.h"
#include "serial/serial_settings.h"

namespace quorvel::serial {

namespace {
constexpr int kStallTicks = 200;
constexpr int kCtrlZ = 0x1A;
}  // namespace

bool readUploadPiece(std::FILE* file, std::string& piece)
{
    piece.clear();
    while (piece.size() < kUploadPiece) {
        int c = std::getc(file);
        // Without the seek the next call would read on past the Ctrl-Z and send what follows it.
        if (c == kCtrlZ) std::fseek(file, 0, SEEK_END);  // DOS text ends at Ctrl-Z
        if (c == EOF || c == kCtrlZ) break;
        if (c == '\r') {
            // A lone CR stays in the piece and does not end it; the character read after it goes
            // back to be read again.
            int next = std::getc(file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        piece.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !piece.empty();
}

std::string outgoingPiece(std::string piece, bool addLineFeed)
{
    // With addLineFeed a full piece of 139 characters goes out as 140. One cut at 139 without a
    // line feed goes unchanged, so its line continues in the next block.
    if (!piece.empty() && piece.back() == '\n') {
        piece.back() = '\r';
        if (addLineFeed) piece.push_back('\n');
    }
    return piece;
}

void showReceived(platform::Host& host, char byte, int tabWidth)
{
    if (byte == '\t' && tabWidth != 0) {
        host.screen.write(std::string(static_cast<std::size_t>(tabWidth), ' '));
    } else {
        host.screen.putChar(byte);
    }
}

void echoReceived(platform::Host& host, platform::SerialPort& port, int tabWidth, std::FILE* log)
{
    int remaining = 0;
    bool shown = false;
    for (int byte; (byte = port.receiveByte(remaining)) >= 0;) {
        // The log gets the byte as received, before any tab is expanded.
        if (log) std::fputc(byte, log);
        showReceived(host, static_cast<char>(byte), tabWidth);
        shown = true;
    }
    if (shown) host.screen.present();
}

bool sendAsciiFile(platform::Host& host, platform::SerialPort& port, std::FILE* file, const UploadSettings& settings)
{
    auto escPressed = [&host] {
        // Keys other than Esc are read and dropped here.
        while (host.keyboard.keyAvailable()) {
            if (host.keyboard.readKey() == platform::key::kEscape) return true;
        }
        return false;
    };
    // Esc is looked for while a piece drains and again before the next one:
    // a port whose queue empties at once still stops within a piece.
    std::string piece;
    while (readUploadPiece(file, piece)) {
        if (escPressed()) return false;
        port.sendBlock(outgoingPiece(piece, settings.addLineFeed));
        // A queue stuck for 200 ticks ends the upload too: it will not move again.
        bool stopped = port.waitUntilSent(kStallTicks, escPressed) != platform::serial::kDone || escPressed();
        echoReceived(host, port, settings.tabWidth);
        if (stopped) return false;
        if (settings.transferDelayMs > 0) host.clock.sleepMs(settings.transferDelayMs);
    }
    return true;
}

int uploadAsciiFile(platform::Host& host, const console::ConsoleStyle& style, platform::SerialPort& port,
                    std::string_view path, const UploadSettings& settings)
{
    std::FILE* file = platform::openFile(path, "rb");
    if (!file) {
        std::string name(path);
        errorBox(host, style, console::formatLine("Error could not open %s, upload aborted", name.c_str()),
                 console::kMessageKeepOpen);
        return -1;
    }
    // The result is dropped, so an upload ended by Esc or a stall also returns 0.
    sendAsciiFile(host, port, file, settings);
    std::fclose(file);
    return 0;
}

}  // namespace quorvel::serial
