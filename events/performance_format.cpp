// Text of the performance results.
#include "events/performance_format.h"

#include <cmath>
#include <cstdio>

namespace {

// Each counter counts 0xFFFF down to 1 in mode 2: a period of 65535.
constexpr double COUNTER_PERIOD = 65535.0;
constexpr double PERCENT = 100.0;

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
  const int64_t w0 = static_cast<uint16_t>(~counts.c0);
  int64_t w1 = static_cast<uint16_t>(~counts.c1);
  int64_t w2 = static_cast<uint16_t>(~counts.c2);
  // A counter at 1 has already clocked the next one for a period it has not
  // finished: take that period back. The next counter may just have
  // reloaded (it then reads 0 periods and goes to -1).
  if (counts.c1 == 1) --w2;
  if (w0 == 0xFFFE) --w1;
  return static_cast<double>(w0) + static_cast<double>(w1) * COUNTER_PERIOD +
         static_cast<double>(w2) * COUNTER_PERIOD * COUNTER_PERIOD;
}

std::string time_text(double microseconds) {
  double rest = std::floor(microseconds + 0.5);
  const long hours = static_cast<long>(rest / MICROSECONDS_PER_HOUR);
  rest -= static_cast<double>(hours) * MICROSECONDS_PER_HOUR;
  const long minutes = static_cast<long>(rest / MICROSECONDS_PER_MINUTE);
  rest -= static_cast<double>(minutes) * MICROSECONDS_PER_MINUTE;
  const long seconds = static_cast<long>(rest / MICROSECONDS_PER_SECOND);
  rest -= static_cast<double>(seconds) * MICROSECONDS_PER_SECOND;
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
