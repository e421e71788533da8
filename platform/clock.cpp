/*
 * Both readings derive from one origin fixed during static initialisation.
 */
#include "platform/clock.h"

#include <chrono>

namespace {
const auto program_start = std::chrono::steady_clock::now();
}

uint64_t clock_microseconds() {
  auto d = std::chrono::steady_clock::now() - program_start;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

// The 32-bit result wraps after about 497 days.
uint32_t clock_hundredths() { return static_cast<uint32_t>(clock_microseconds() / 10000); }
