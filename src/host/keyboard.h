// The keyboard as the program sees it: key codes as the PC BIOS gives them,
// an ordinary key as its character code, an extended key (function, cursor
// and Ctrl forms) as 128 + its scan code.
#pragma once

namespace quorvel::platform {

namespace key {
inline constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27;
inline constexpr int kShiftTab = 143;
inline constexpr int kF1 = 187, kF2 = 188, kF3 = 189, kF4 = 190, kF5 = 191, kF6 = 192, kF7 = 193, kF8 = 194, kF9 = 195,
                     kF10 = 196, kF11 = 261, kF12 = 262;
inline constexpr int kHome = 199, kUp = 200, kPageUp = 201, kLeft = 203, kRight = 205, kEnd = 207, kDown = 208,
                     kPageDown = 209, kInsert = 210, kDelete = 211;
inline constexpr int kCtrlEnd = 245, kCtrlPageDown = 246, kCtrlHome = 247, kCtrlPageUp = 260, kCtrlUp = 269,
                     kCtrlDown = 273, kCtrlInsert = 274, kCtrlDelete = 275;
inline constexpr int ctrl(char letter) { return (letter | 0x20) - 'a' + 1; }  // Ctrl-A = 1
}  // namespace key

class Keyboard {
public:
    virtual ~Keyboard() = default;
    virtual bool keyAvailable() = 0;  // never blocks
    virtual int readKey() = 0;        // blocks until a key comes
    // Sleeps until a key is available or timeoutMs have passed; true when a key waits.
    virtual bool waitForKeyOrTimeout(int timeoutMs) = 0;
};

}  // namespace quorvel::platform
