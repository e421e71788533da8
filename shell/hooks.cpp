#include "shell/hooks.h"

#include "asm68k/asm_commands.h"
#include "asm68k/asm_symbols.h"
#include "commands/control/run_commands.h"
#include "commands/control/stub_commands.h"
#include "commands/memory/memory_commands.h"
#include "gdbserver/gdb_server.h"
#include "objfiles/objfile_commands.h"
#include "platform/port_backend.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_names.h"
#include "target/board.h"
#include "target/commands.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "target/target_access.h"

// Each function below is the single place where a later subsystem plugs in.

int16_t hook_init_board_and_units() { return board_startup(); }

void hook_install_command_handlers() {
  install_target_interface_commands();
  install_symbol_commands();
  install_memory_commands();
  install_run_commands();
  install_stub_commands();
  install_objfile_commands();
  connect_asm_symbol_table();
  install_asm_commands();
  install_gdb_commands();
}

void hook_load_startup_macros(const std::string&) {}

void hook_init_expanded_memory() {}

void hook_release_expanded_memory() {}

int16_t hook_poll_break(std::string& command, std::string& report) {
  return poll_break_for_main_loop(command, report);
}

bool hook_poll_target_power(std::string& message) { return poll_target_power(message); }

bool hook_is_running() { return is_running(); }

bool hook_supervisor_mode() { return supervisor_mode(); }

void hook_idle(uint32_t elapsed_us) { port_idle(elapsed_us); }

int hook_serve_gdb(const std::string& endpoint) { return gdb_serve_for_startup(endpoint.c_str()); }

bool hook_find_macro(const std::string&, std::string& body) {
  body.clear();
  return false;
}

void hook_level_entered(int16_t) {}

std::string hook_string_variable(int16_t, int) { return {}; }

int32_t hook_number_variable(int16_t, int) { return 0; }

std::string hook_event_name() { return event_name(); }

bool hook_symbol_by_number(uint32_t number, std::string& text) { return symbol_text_by_number(number, text); }
