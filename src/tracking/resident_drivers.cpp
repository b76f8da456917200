// The resident tracking drivers; see resident_drivers.h.
#include "tracking/resident_drivers.h"

namespace quorvel::tracking {

void detectResidentDrivers() {}  // no driver to look for yet

}  // namespace quorvel::tracking
