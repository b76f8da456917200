// The signature; see signature.h.
#include "effects/signature.h"

#include <array>
#include <cstdint>

namespace quorvel::effects {

namespace {

constexpr std::uint8_t kScrambleOffset = 0x5A;  // added modulo 256 to every character

constexpr std::uint8_t scramble(char c)
{
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) + kScrambleOffset);
}

// The offset is applied at compile time, so the array holds only shifted bytes: 'Q', 51h, is
// stored as ABh.
constexpr std::array<std::uint8_t, kSignatureLength> kScrambled = {scramble('Q'), scramble('V'), scramble('R'),
                                                                   scramble('L')};

}  // namespace

std::string signatureText()
{
    std::string text;
    // The subtraction is done in int; the cast back to a byte undoes the modulo 256 wrap, so ABh
    // gives 51h again.
    for (std::uint8_t c : kScrambled) text += static_cast<char>(static_cast<std::uint8_t>(c - kScrambleOffset));
    return text;
}

}  // namespace quorvel::effects
