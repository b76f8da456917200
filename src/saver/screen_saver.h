// The screen saver, as far as the rest of the program calls it.
#pragma once

namespace quorvel::saver {

// Takes the saver off the screen before a child program runs. There is no
// saver yet, so there is nothing to take down.
void stopScreenSaver();

}  // namespace quorvel::saver
