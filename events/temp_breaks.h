// The temporary break events of GO start break1 [break2]: made by the run
// engine through run_engine_hooks, deleted again after the stop.
#pragma once
#include <cstdint>
#include <string>

#include "events/event_select.h"

// Makes the event `name` on the address (function code as parsed) with its
// break set. False with the error formatted (-35, or -29 to -32) and no
// event left behind.
bool create_temp_break(const std::string& name, uint32_t address, uint8_t space);

// Deletes the newest event of that name with its channel use; the number it
// took is given back when no newer event took one since.
void delete_temp_break(const std::string& name);

// Deletes an event the program made for a while (a temporary break, a gdb
// client's break) with its channel use; its number is given back when no
// newer event took one since.
void delete_made_event(const EventHandle& h);
