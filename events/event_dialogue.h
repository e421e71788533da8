// The prompt dialogue of EVENT without assignments: one prompt per field,
// each showing the current value, steered by the last character of the
// answer ("," the same field again, "^" one field back, "." or "/" the end).
#pragma once
#include <cstdint>

// EVENT alone (`name` nullptr) asks for every field of a new event, the
// symbol first; EVENT name shows the name and asks for the other fields of
// that event (a new one when the name is free; -5 when it is no valid name).
// An input that ends or is aborted ends the command with nothing changed.
int16_t event_dialogue(const char* name);
