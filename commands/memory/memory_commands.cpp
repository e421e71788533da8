/*
 * Connects the memory and register handlers to their command ids, and resets the state that
 * outlives a single command.
 */
#include "commands/memory/memory_commands.h"

#include "commands/memory/page_switch.h"
#include "commands/memory/register_display.h"
#include "shell/dispatch.h"
#include "shell/keywords.h"

void install_memory_commands() {
  install_target_handler(ICE_DUMP, dump_command);
  install_target_handler(ICE_EXAMINE, examine_command);
  install_target_handler(ICE_FILL, fill_command);
  install_target_handler(ICE_SEARCH, search_command);
  install_target_handler(ICE_MOVE, move_command);
  install_target_handler(ICE_COMPARE, compare_command);
  install_target_handler(ICE_REGISTER, register_command);
  install_target_handler(ICE_REGISTER_RAW, register_raw_command);
}

// Afterwards a DUMP without an address starts at 0 again, with its space unsettled.
void reset_memory_commands() {
  dump_position = DumpPosition{};
  last_shown_registers = LastShownRegisters{};
  pages_restore();
}
