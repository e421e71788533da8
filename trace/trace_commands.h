// The trace history subsystem as the rest of the debugger sees it: the
// HISTORY command and the trace unit's start-up and run hooks.
#pragma once
#include <cstdint>

// Installs HISTORY, the trace unit's start-up step (trace_init) and the
// clear before each GO and STEP (trace_clear).
void install_trace_commands();

// HISTORY [/qualifier] [arguments]
int16_t history_command(int16_t count, char** words);

// Back to the start-up state of the host side (tests).
void reset_trace_commands();
