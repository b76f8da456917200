// Morse code on the PC speaker; see morse.h.
#include "effects/morse.h"

#include <cctype>

namespace quorvel::effects {

namespace {

struct MorseEntry {
    char character;
    std::string_view code;
};

// In these codes '0' is a short mark and '1' a long one, as sendMorseChar plays them; letters are
// stored in upper case only.
constexpr MorseEntry kMorseTable[] = {
    {'A', "01"},    {'B', "1000"},   {'C', "1010"},   {'D', "100"},   {'E', "0"},     {'F', "0010"},   {'G', "110"},
    {'H', "0000"},  {'I', "00"},     {'J', "0111"},   {'K', "101"},   {'L', "0100"},  {'M', "11"},     {'N', "10"},
    {'O', "111"},   {'P', "0110"},   {'Q', "1101"},   {'R', "010"},   {'S', "000"},   {'T', "1"},      {'U', "001"},
    {'V', "0001"},  {'W', "011"},    {'X', "1001"},   {'Y', "1011"},  {'Z', "1100"},  {'0', "11111"},  {'1', "01111"},
    {'2', "00111"}, {'3', "00011"},  {'4', "00001"},  {'5', "00000"}, {'6', "10000"}, {'7', "11000"},  {'8', "11100"},
    {'9', "11110"}, {'?', "001100"}, {',', "110011"}, {'/', "10010"}, {'.', "01010"}, {'$', "000101"}, {'-', "10001"},
    {'*', "10001"},
};

// Blocks for the whole length of the tone, then silences the speaker.
void tone(platform::Host& host, const console::ConsoleStyle& style, int toneHz, int ms)
{
    console::speakerOn(host, style, toneHz);
    host.clock.sleepMs(ms);
    host.speaker.toneOff();
}

}  // namespace

std::string_view morseCode(char c)
{
    // The cast keeps a negative char from reaching toupper, where it would be undefined behaviour.
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const MorseEntry& entry : kMorseTable)
        if (entry.character == upper) return entry.code;
    // A blank or any character not in the table becomes one ' ' element, which is sent as silence.
    return " ";
}

// Each element is followed by a gap of markMs, and the character by four times spaceMs. With both
// at 100, 'A' ("01") takes 100+100+300+100+400 = 1000 ms, and a blank takes 600+100+400 = 1100 ms
// of silence.
void sendMorseChar(platform::Host& host, const console::ConsoleStyle& style, char c, int toneHz, int markMs,
                   int spaceMs)
{
    for (char element : morseCode(c)) {
        if (element == '0')
            tone(host, style, toneHz, markMs);
        else if (element == '1')
            tone(host, style, toneHz, 3 * markMs);
        else
            host.clock.sleepMs(6 * spaceMs);
        host.clock.sleepMs(markMs);
    }
    host.clock.sleepMs(2 * spaceMs);
    host.clock.sleepMs(2 * spaceMs);
}

// Returns 1 when a key is waiting after a character, even the last, and 0 otherwise, also for
// empty text. The key is tested only between characters, so one already waiting at the start still
// lets the first character sound in full.
int sendMorse(platform::Host& host, const console::ConsoleStyle& style, std::string_view text, int toneHz, int markMs,
              int spaceMs)
{
    for (char c : text) {
        sendMorseChar(host, style, c, toneHz, markMs, spaceMs);
        if (host.keyboard.keyAvailable()) return 1;
    }
    return 0;
}

}  // namespace quorvel::effects
