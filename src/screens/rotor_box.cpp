// The rotor box; see rotor_box.h.
#include "screens/rotor_box.h"

namespace quorvel::scheduler {

void drawRotorBox(Station&) {}  // nothing to show until the rotor drivers exist

}  // namespace quorvel::scheduler
