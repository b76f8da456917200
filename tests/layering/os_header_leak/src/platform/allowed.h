// A fixture for the OS header guard: src/platform/ may include OS headers.
#pragma once

#include <fcntl.h>

inline int allowed() { return O_RDONLY; }
