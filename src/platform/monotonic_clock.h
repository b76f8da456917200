// A millisecond count for measuring intervals inside the platform layer;
// setting the calendar clock never moves it.
#pragma once

#include <cstdint>

namespace quorvel::platform {

std::int64_t monotonicMilliseconds();

}  // namespace quorvel::platform
