// The start-up hardware sequence.
#include "target/startup.h"

#include <cstdio>

#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/options.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/target_access.h"

// Picks a port backend from the command-line options, attaches it, then runs the unit initialisers
// in a fixed order. board_startup chains the two stages and gives up at the first failure, so no
// unit is programmed without a backend. Hooks must be set before the sequence runs, or their units
// are passed over.
UnitInitHooks unit_init_hooks;

int16_t attach_board(std::string& message) {
  PortBackendConfig config;
  config.backend = kev_options.board == BOARD_ISA ? "isa" : "sim";
  config.cpu_model = kev_options.cpu_68010 ? 68010 : 68000;
  config.emulation_kb = kev_options.emulation_memory_kb;
  config.target_file = kev_options.target_file;
  config.realtime = kev_options.pace == PACE_REALTIME;
  return start_port_backend(config, message) ? 1 : 0;
}

int16_t initialise_board_and_units() {
  board_reset_state();
  forget_firmware_text();
  if (unit_init_hooks.event_channels) unit_init_hooks.event_channels();
  // A failure here ends the sequence with the event channels already set up but nothing from the
  // trace onwards.
  if (!control_init()) return 0;
  if (unit_init_hooks.trace) unit_init_hooks.trace();
  emulation_init();
  map_init();
  if (unit_init_hooks.coverage) unit_init_hooks.coverage();
  if (unit_init_hooks.performance) unit_init_hooks.performance();
  target_power_step();
  return 1;
}

int16_t board_startup() {
  std::string message;
  if (!attach_board(message)) {
    terminal_flush();
    std::fprintf(stderr, "%s\n", message.c_str());
    return 0;
  }
  return initialise_board_and_units();
}
