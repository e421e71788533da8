// The STUB and ONBREAK commands of the ICE command table, and the stub and
// ONBREAK services they give the run engine and the target access layer.
#pragma once
#include <cstdint>

// Installs both handlers and points the run engine's stub and ONBREAK hooks
// and the access layer's stub hooks at the tables.
void install_stub_commands();

int16_t stub_command(int16_t count, char** words);
int16_t onbreak_command(int16_t count, char** words);

// Back to the start-up state: both tables empty (tests).
void reset_stub_commands();
