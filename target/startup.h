// Bringing the board up at program start: attach the port backend chosen on
// the command line, then initialise the hardware units in their fixed order.
#pragma once
#include <cstdint>
#include <string>

// The initialisers of the units programmed by other subsystems, called in
// their place in the start-up order; a null entry is skipped.
struct UnitInitHooks {
  void (*event_channels)() = nullptr;
  void (*trace)() = nullptr;
  void (*coverage)() = nullptr;
  void (*performance)() = nullptr;
};
extern UnitInitHooks unit_init_hooks;

// Attaches the backend from the command-line options (kev_options). 0 with
// the reason in `message` when it cannot.
int16_t attach_board(std::string& message);

// The start-up hardware sequence on an attached backend: event channels,
// control unit (with the monitor's identification), trace, emulation control,
// memory map with its size probe, coverage, performance, target power and
// pins. 0 when the board does not answer.
int16_t initialise_board_and_units();

// Both, the reason of a failed attach written to the standard error stream.
// The shell prints "System fatal error" and ends the program on 0.
int16_t board_startup();
