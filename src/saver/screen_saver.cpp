// The screen saver; see screen_saver.h.
#include "saver/screen_saver.h"

namespace quorvel::saver {

void stopScreenSaver() {}  // nothing shows yet

}  // namespace quorvel::saver
