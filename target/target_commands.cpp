// Installs the command handlers of the target interface.
#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "target/commands.h"

// Binds the command codes of the target interface to their handlers, ICE codes through
// install_target_handler and HOST codes through install_host_handler. Clock, emselect and pin each
// have a separate handler for their raw code, while iodirect is bound under its raw code alone.
void install_target_interface_commands() {
  install_target_handler(ICE_MAP, map_command);
  install_target_handler(ICE_CLOCK, clock_command);
  install_target_handler(ICE_CLOCK_RAW, clock_raw_command);
  install_target_handler(ICE_EMSELECT, emselect_command);
  install_target_handler(ICE_EMSELECT_RAW, emselect_raw_command);
  install_target_handler(ICE_PIN, pin_command);
  install_target_handler(ICE_PIN_RAW, pin_raw_command);
  install_target_handler(ICE_IDENTIFICATION, identification_command);
  install_target_handler(ICE_IODIRECT_RAW, iodirect_command);
  install_host_handler(HOST_SYMLEN, symlen_host_command);
  install_host_handler(HOST_MODLEN, modlen_host_command);
  install_host_handler(HOST_DEFMODULE, defmodule_host_command);
  install_host_handler(HOST_DISPLAY, display_host_command);
  install_host_handler(HOST_FORCE, force_host_command);
}
