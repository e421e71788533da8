#include "platform/clock.h"

#include <sys/select.h>

#include <chrono>

namespace {
const auto program_start = std::chrono::steady_clock::now();
}

uint64_t clock_microseconds() {
  auto d = std::chrono::steady_clock::now() - program_start;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

uint32_t clock_hundredths() { return static_cast<uint32_t>(clock_microseconds() / 10000); }

void clock_sleep_ms(int ms) {
  if (ms <= 0) return;
  timeval tv;
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  select(0, nullptr, nullptr, nullptr, &tv);
}
