/*
 * Connects the LOAD, SAVE and VERIFY command ids to their handlers.
 */
#include "objfiles/objfile_commands.h"

#include "shell/dispatch.h"
#include "shell/keywords.h"

void install_objfile_commands() {
  install_target_handler(ICE_LOAD, load_command);
  install_target_handler(ICE_SAVE, save_command);
  install_target_handler(ICE_VERIFY, verify_command);
}
