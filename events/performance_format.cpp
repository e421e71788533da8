// Text of the performance results.
#include "events/performance_format.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double WORD_WEIGHT = 65536.0;
constexpr double LONG_WEIGHT = 4294967296.0;
constexpr double PERCENT = 100.0;

// a - b in 16 bits, taking 1 from `from` when a < b.
uint16_t subtract_with_borrow(uint16_t a, uint16_t b, uint16_t& from) {
  if (a < b) from = static_cast<uint16_t>(from - 1);
  return static_cast<uint16_t>(a - b);
}

std::string line(const char* format, const std::string& value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value.c_str());
  return text;
}

std::string count_text(double count) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", count);
  return text;
}

std::string percentage_text(double duration, double total) {
  if (total == 0) return NO_PERCENTAGE_TEXT;
  char text[64];
  std::snprintf(text, sizeof text, "%3.2f", duration * PERCENT / total);
  return text;
}

}  // namespace

double elapsed_count(const TimerCounts& counts) {
  uint16_t w0 = static_cast<uint16_t>(~counts.c0);
  uint16_t w1 = static_cast<uint16_t>(~counts.c1);
  uint16_t w2 = static_cast<uint16_t>(~counts.c2);
  if (counts.c1 == 1) w2 = static_cast<uint16_t>(w2 - 1);
  if (w0 == 0xFFFE) w1 = static_cast<uint16_t>(w1 - 1);
  w0 = subtract_with_borrow(w0, w1, w1);
  w1 = subtract_with_borrow(w1, w2, w2);
  return w0 + w1 * WORD_WEIGHT + w2 * LONG_WEIGHT;
}

std::string time_text(double microseconds) {
  double rest = std::floor(microseconds + 0.5);
  const long hours = static_cast<long>(rest / MICROSECONDS_PER_HOUR);
  rest -= hours * MICROSECONDS_PER_HOUR;
  const long minutes = static_cast<long>(rest / MICROSECONDS_PER_MINUTE);
  rest -= minutes * MICROSECONDS_PER_MINUTE;
  const long seconds = static_cast<long>(rest / MICROSECONDS_PER_SECOND);
  rest -= seconds * MICROSECONDS_PER_SECOND;
  char text[96];
  std::snprintf(text, sizeof text, "%4ldH: %2ldM: %2ldS: %06.0f", hours, minutes, seconds, rest);
  return text;
}

std::array<std::string, PERFORMANCE_LINES> performance_lines(const PerformanceFigures& figures) {
  const double total = figures.total;
  const double duration = figures.duration > total ? total : figures.duration;
  const double n = figures.occurrences;
  return {
      line("Total Emulation Time      = %23sUS\n", time_text(total)),
      line("Number of Event Occurence = %23s\n", count_text(n)),
      line("Time   of Event Duration  = %23sUS\n", time_text(duration)),
      line("Average Time              = %23sUS\n", n == 0 ? NO_TIME_TEXT : time_text(duration / n)),
      line("Time Percentage           = %23s%%\n", percentage_text(duration, total)),
  };
}
