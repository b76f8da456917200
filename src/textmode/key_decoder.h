// Terminal input decoded to the program's key codes (keyboard.h): bytes and
// the passing of time go in, key codes come out. No I/O and no clock of its
// own: the caller gives every byte and every time check with its own ms count.
//
// Understood: ordinary ASCII keys, the xterm, VT and Linux console sequences
// for the function, cursor and editing keys in plain, application and
// modifier form (ESC [ A, ESC O P, ESC [ 5 ~, ESC [ 1 ; 5 A, ESC [ 5 ; 5 ~,
// ESC [ [ A, rxvt's ESC [ 5 ^ ...), Alt with a letter or digit (ESC x), and
// Shift-Tab. Complete sequences that name no PC key (mouse, focus, paste
// marks) are swallowed. Bytes of 128 and above (UTF-8 of non-ASCII letters)
// are ignored: their PC codes would collide with the extended keys.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace quorvel::platform {

class KeyDecoder {
public:
    // A lone ESC byte is the Esc key only when nothing follows within this
    // time, because ESC also starts every sequence.
    static constexpr int kEscapeTimeoutMs = 50;

    void feed(std::uint8_t byte, std::int64_t nowMs);
    void feed(std::string_view bytes, std::int64_t nowMs);
    // Time has passed: a pending ESC (or a sequence cut short) whose time is
    // up is settled.
    void advanceTime(std::int64_t nowMs);

    bool keyReady() const { return !keys_.empty(); }
    int takeKey();  // 0 when no key is ready
    // ms until advanceTime would settle the pending bytes; -1 when none wait.
    int msUntilSettled(std::int64_t nowMs) const;

private:
    void feedPlain(std::uint8_t byte);
    void settlePending();
    void emit(int key);

    std::string pending_;  // an unfinished escape sequence, starting with ESC
    std::int64_t pendingSinceMs_ = 0;
    std::deque<int> keys_;
};

}  // namespace quorvel::platform
