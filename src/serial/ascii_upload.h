// Sending a text file to a serial port line by line, as an operator's
// terminal program would, and showing what the far end sends meanwhile.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"

namespace quorvel::serial {

inline constexpr std::size_t kUploadPiece = 139;  // characters sent in one block at most

struct UploadSettings {
    int transferDelayMs = 0;   // pause after each piece
    int tabWidth = 1;          // a received tab shows as this many blanks; 0 shows it as it is
    bool addLineFeed = false;  // a line feed follows the carriage return that ends a line
};

// The next piece of a file read as DOS text (CR LF as LF, Ctrl-Z ends the
// file): at most kUploadPiece characters, up to and including a line feed.
// False at the end of the file.
bool readUploadPiece(std::FILE* file, std::string& piece);
// The piece as it goes out: a final line feed becomes CR, or CR LF.
std::string outgoingPiece(std::string piece, bool addLineFeed);

// One received byte on the screen (the current window).
void showReceived(platform::Host& host, char byte, int tabWidth);
// Every byte waiting at the port shown, and written to log when given.
void echoReceived(platform::Host& host, platform::SerialPort& port, int tabWidth, std::FILE* log = nullptr);

// Sends the open file; Esc (read between the waits) ends it early. True
// when the whole file went out.
bool sendAsciiFile(platform::Host& host, platform::SerialPort& port, std::FILE* file, const UploadSettings& settings);

// The file named sent to the port: 0, or -1 after the box
// "Error could not open %s, upload aborted" when it cannot be opened.
int uploadAsciiFile(platform::Host& host, const console::ConsoleStyle& style, platform::SerialPort& port,
                    std::string_view path, const UploadSettings& settings);

}  // namespace quorvel::serial
