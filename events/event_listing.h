// The ESHOW listing of a selection of events, shared by ESHOW, BREAK and
// TRIGGER (which list the events with break or trigger set).
#pragma once
#include <cstdint>

#include "events/event_select.h"

// Prints the events, a header before the first and after every 22. Returns
// false when the user stopped the output.
bool list_events(const EventList& events);

// Lists every event that passes `filter` (ESHOW /BREAK and the like).
// Returns 1.
int16_t list_events_with(uint8_t filter);
