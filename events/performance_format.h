// The figures of the performance unit and their text: the elapsed count of
// one 48-bit timer from its three latched counters, the time text of a
// number of microseconds, and the five result lines of PERFORMANCE /DISPLAY.
// Pure arithmetic and text: the counter values come from the caller.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// The three counters of one timer as latched: counter 0 first. Each counts
// down from 0xFFFF in mode 2 (a period of 65535), counter 1 clocked by the
// end of each period of counter 0 and counter 2 by that of counter 1.
struct TimerCounts {
  uint16_t c0 = 0xFFFF;
  uint16_t c1 = 0xFFFF;
  uint16_t c2 = 0xFFFF;
};

// What the timers have counted since they were restarted.
struct PerformanceFigures {
  double total = 0;        // total emulation time, microseconds
  double duration = 0;     // time between start and end events, microseconds
  double occurrences = 0;  // completed start/end intervals
};

// Microseconds per hour, minute and second.
constexpr double MICROSECONDS_PER_HOUR = 3600000000.0;
constexpr double MICROSECONDS_PER_MINUTE = 60000000.0;
constexpr double MICROSECONDS_PER_SECOND = 1000000.0;

// The elapsed count of a timer: the complements w0, w1, w2 of the counters
// (periods begun), less a period of counter 1 when c1 = 1 and of counter 0
// when w0 = 0xFFFE (a counter at 1 has clocked the next one already), as
// w0 + w1 * 65535 + w2 * 65535 * 65535, in double precision. Folding w0 and
// w1 into 16-bit digits with borrows (w0 - w1, w1 - w2) and weighing them by
// 65536 and 4294967296 gives the same while counter 2 stands still, but
// overstates every later count (by 65535 per period of counter 1, and by
// 2^32 when counter 0 reads 1 just after counter 1 reloaded), so the count
// is taken from the periods themselves.
double elapsed_count(const TimerCounts& counts);

// "%4ldH: %2ldM: %2ldS: %06.0f" of hours, minutes, seconds and the
// remaining microseconds of `microseconds` (23 characters up to 9999 hours),
// the value taken to the nearest whole microsecond first.
std::string time_text(double microseconds);

// The text of an average whose count is 0.
constexpr const char* NO_TIME_TEXT = "----H: --M: --S: ------";
// The percentage text when the total is 0.
constexpr const char* NO_PERCENTAGE_TEXT = "---.--";

constexpr int PERFORMANCE_LINES = 5;

// The five lines of the results, each ending in "\n": total, occurrences,
// duration (never more than the total), the average duration of an
// occurrence and the duration as a percentage of the total.
std::array<std::string, PERFORMANCE_LINES> performance_lines(const PerformanceFigures& figures);
