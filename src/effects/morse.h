// The Morse sender: a satellite's name as an audible alarm on the speaker.
#pragma once

#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"

namespace quorvel::effects {

// Morse code of a character: '0' a dot, '1' a dash, " " a word space (also
// for every character the table lacks). Lower case counts as upper case.
std::string_view morseCode(char c);

// Sends one character and the gap after it. toneHz through speakerOn, so a
// muted console keeps the timing without sound; markMs is the Morse unit,
// spaceMs the spacing unit.
void sendMorseChar(platform::Host& host, const console::ConsoleStyle& style, char c, int toneHz, int markMs,
                   int spaceMs);
// Sends the text; stops after the character during which a key came and
// returns 1 (the key stays waiting), else 0.
int sendMorse(platform::Host& host, const console::ConsoleStyle& style, std::string_view text, int toneHz, int markMs,
              int spaceMs);

}  // namespace quorvel::effects
