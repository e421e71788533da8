// The arguments of the trace displays: the point range (which frames, counted
// back from the newest) and the frame filter (which frames pass), whose
// fields take the values of the EVENT fields.
//
// Nothing here prints: a failure formats its numbered error and returns 0.
#pragma once
#include <cstdint>

#include "symbols/symbol_entry.h"
#include "trace/trace_buffer.h"

// From `first` (older) down to `last` (newer), both 1-8191.
struct PointRange {
  uint16_t first = 1;
  uint16_t last = 1;
};

// An event-like record: every field at its default passes every frame.
struct FrameFilter {
  SymbolEntry fields;       // address range or masked address, function code, status, size, data range
  bool event_mark = false;  // EVENT = ON: only frames with the event mark
};

// Reads up to two point words from words[0..count) (a word followed by "="
// starts the filter instead). An empty word keeps the default: the stored
// count for the first point, 1 for the last. `next` gets the index of the
// first word after them. Error -5 names a point outside 1-8191, -8 the two
// texts when the first point lies below the last.
int16_t parse_point_range(int16_t count, char** words, uint16_t stored, PointRange& range, int16_t& next);

// Reads the filter groups words[first..count): "keyword = value", or
// "keyword = low high" for ADDRESS and DATA. Error -4 for a malformed group
// or an unknown keyword; the value parsers' errors (-5 and those of the
// address parser) otherwise.
int16_t parse_frame_filter(int16_t count, char** words, int16_t first, FrameFilter& filter);

// Whether a frame passes the filter.
bool frame_passes(const FrameFilter& filter, const TraceRecord& record);
