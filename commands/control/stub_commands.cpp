/*
 * Wires the stub and ONBREAK tables into command dispatch, program runs and memory accesses; a
 * reset empties the tables but leaves this wiring in place.
 */
#include "commands/control/stub_commands.h"

#include "commands/control/onbreak_table.h"
#include "commands/control/stub_table.h"
#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "target/run_engine.h"
#include "target/target_access.h"

void install_stub_commands() {
  install_target_handler(ICE_STUB, stub_command);
  install_target_handler(ICE_ONBREAK, onbreak_command);
  run_engine_hooks.install_stubs = stubs_install;
  run_engine_hooks.restore_stubs = stubs_remove;
  run_engine_hooks.stub_command = stub_command_at;
  run_engine_hooks.onbreak_command = onbreak_command_for;
  // These two work as a pair: stubs_put_back replants only entries that stubs_take_out marked.
  target_access_hooks.take_out_stubs = stubs_take_out;
  target_access_hooks.put_back_stubs = stubs_put_back;
}

void reset_stub_commands() {
  // Writes nothing to target memory, so planted opcodes must be removed beforehand.
  reset_stub_table();
  clear_onbreak_table();
}
