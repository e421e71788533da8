/*
 * Enters the handlers for journal, log, pause, calculator and help in the shell's host table, so
 * that their keywords reach them once install_session_commands has run.
 */
#include "language/session_commands.h"

#include "shell/dispatch.h"
#include "shell/keywords.h"

void install_session_commands() {
  install_host_handler(HOST_JOURNAL, journal_host_command);
  install_host_handler(HOST_NOJOURNAL, nojournal_host_command);
  install_host_handler(HOST_LOG, log_host_command);
  install_host_handler(HOST_NOLOG, nolog_host_command);
  install_host_handler(HOST_PAUSE, pause_host_command);
  install_host_handler(HOST_WREF, wref_host_command);
  install_host_handler(HOST_CALCULATION, calculation_host_command);
  install_host_handler(HOST_HELP, help_host_command);
}
