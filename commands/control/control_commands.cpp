// Installs the emulation control commands (run_commands.h).
#include "commands/control/run_commands.h"

#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "target/run_engine.h"
#include "target/target_access.h"

// Binds five ICE command words to their handlers and gives the target access layer the engine's
// restart routine through a hook, so that layer need not name the engine.
void install_run_commands() {
  install_target_handler(ICE_GO, go_command);
  install_target_handler(ICE_STEP, step_command);
  install_target_handler(ICE_STOP, stop_command);
  install_target_handler(ICE_RESET, reset_command);
  install_target_handler(ICE_ICERESET, icereset_command);
  target_access_hooks.restart_user_program = restart_after_force;
}
