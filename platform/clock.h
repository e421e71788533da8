// A steady clock for the waits of the command language. It never jumps and
// never starts again at midnight, so an elapsed time is never negative.
#pragma once
#include <cstdint>

// Hundredths of a second since the program started.
uint32_t clock_hundredths();
// Microseconds since the program started.
uint64_t clock_microseconds();
