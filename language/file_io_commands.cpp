/*
 * Connects the seven command handlers to the host command table and gives the quit hook the same
 * slot-closing function that the reset calls, so both drop open files without writing end marks.
 */
#include "language/file_commands.h"
#include "language/file_slots.h"
#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "shell/main_loop.h"

void install_file_commands() {
  install_host_handler(HOST_OPEN, open_host_command);
  install_host_handler(HOST_CLOSE, close_host_command);
  install_host_handler(HOST_PUT, put_host_command);
  install_host_handler(HOST_GET, get_host_command);
  install_host_handler(HOST_EOF, eof_host_command);
  install_host_handler(HOST_CGET, cget_host_command);
  install_host_handler(HOST_CPUT, cput_host_command);
  quit_hooks.close_files = close_all_file_slots;
}

void reset_file_commands() { close_all_file_slots(); }
