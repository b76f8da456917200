// The resident tracking drivers (rotor, radio, flip), as far as the rest of
// the program calls them.
#pragma once

namespace quorvel::tracking {

// Looks for the resident drivers again after a child program, which may
// have loaded or removed them. No driver is built yet, so none is found.
void detectResidentDrivers();

}  // namespace quorvel::tracking
