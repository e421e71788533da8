// The history start and end events of the trace (HISTORY Start = / End =,
// and HISTORY /SHOW's list), kept as event uses on the channels.
#pragma once
#include <cstdint>

// Gives every event matching `name` the history use (1 start, 2 end) when
// `on`, each failure shown as it happens; takes the use away from those
// that hold it when not. Returns 0 when the user stopped the output while a
// failure was shown, else 1.
int16_t set_history_event(const char* name, uint8_t use, bool on);
// ESHOW /HIS: the events that hold a history use. 0 when the user stopped
// the output.
int16_t show_history_events();
