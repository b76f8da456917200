// The four-character signature the logo and the screen saver's text end
// with. The program keeps it scrambled (each character offset by a fixed
// byte value) and unscrambles it only to print it.
#pragma once

#include <string>

namespace quorvel::effects {

inline constexpr std::size_t kSignatureLength = 4;

std::string signatureText();

}  // namespace quorvel::effects
