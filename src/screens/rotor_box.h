// The rotor box at column 1, row 20 of the main screen: where the rotor
// points and what it follows.
#pragma once

namespace quorvel::scheduler {

struct Station;

// Draws the rotor box. The rotor drivers are not built yet, so the box is
// empty and nothing is drawn.
void drawRotorBox(Station& station);

}  // namespace quorvel::scheduler
