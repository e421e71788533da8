// What the trace history needs from the event subsystem, which fills it in
// with its install function. While a member is null the trace does the
// neutral thing written beside it.
#pragma once
#include <cstdint>

// The two history uses of an event (the `history` field of SymbolEntry).
enum HistoryUse : uint8_t {
  HISTORY_START_USE = 1,
  HISTORY_END_USE = 2,
};

struct TraceEventHooks {
  // HISTORY Start = / End = and the dialogue's first two prompts. For every
  // event matching `name` (wildcards allowed; the caller has made sure at
  // least one entry matches): with `on`, give it the use and program it on
  // a channel, printing a failure as channel programming reports it and
  // going on with the next event; without, take the use away from each
  // event that holds it and free its channel. Returns 0 only when the user
  // stopped the output while a failure was shown, else 1.
  // Null: the events cannot be set; HISTORY refuses the Start and End forms
  // with "KEV : History start and end events are not available yet." and
  // changes nothing.
  int16_t (*set_history_event)(const char* name, uint8_t use, bool on) = nullptr;
  // HISTORY /SHOW: lists the events that hold a history use, as ESHOW /HIS
  // does (header and lines through put_text). Returns 0 when the user
  // stopped the output. Null: nothing is listed (no event can hold a
  // history use without the event subsystem).
  int16_t (*show_history_events)() = nullptr;
};
extern TraceEventHooks trace_event_hooks;
