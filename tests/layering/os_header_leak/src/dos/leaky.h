// A fixture for the OS header guard: an inner layer calling the OS itself.
#pragma once

#include <unistd.h>

inline int leaky() { return ::isatty(0); }
