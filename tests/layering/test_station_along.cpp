// Must compile: the control of the test_station_* probes, with the link rights
// of the station's test program (tests/CMakeLists.txt): the support fakes,
// the station and what it exposes, and the folders its tests name besides.
#include <gtest/gtest.h>

#include "console/toolkit.h"
#include "platform/files.h"
#include "station/config.h"
#include "support/element_text.h"
#include "support/fakes.h"
#include "support/scratch_dir.h"

int main() { return 0; }
