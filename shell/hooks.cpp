/*
 * Forwards the shell's calls to the subsystems behind it, so a caller needs only hooks.h and none
 * of the headers included here. Nearly all the functions pass arguments and results straight
 * through and keep no state of their own. hook_find_macro does a little more, turning a record
 * pointer that may be null into a flag and a body.
 */
#include "shell/hooks.h"

#include "asm68k/asm_commands.h"
#include "asm68k/asm_symbols.h"
#include "commands/control/run_commands.h"
#include "commands/control/source_view.h"
#include "commands/control/stub_commands.h"
#include "commands/memory/memory_commands.h"
#include "events/event_commands.h"
#include "gdbserver/gdb_server.h"
#include "language/ems_symbol_storage.h"
#include "language/exit_status.h"
#include "language/language_commands.h"
#include "language/level_tables.h"
#include "language/macros.h"
#include "language/session_commands.h"
#include "language/variables.h"
#include "objfiles/objfile_commands.h"
#include "platform/port_backend.h"
#include "symbols/symbol_commands.h"
#include "symbols/symbol_names.h"
#include "target/board.h"
#include "target/commands.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "target/target_access.h"
#include "trace/trace_commands.h"

// Each function below is the single place where a later subsystem plugs in.

int16_t hook_init_board_and_units() { return board_startup(); }

void hook_install_command_handlers() {
  install_target_interface_commands();
  install_symbol_commands();
  install_memory_commands();
  install_run_commands();
  install_stub_commands();
  install_objfile_commands();
  install_event_commands();
  connect_asm_symbol_table();
  install_asm_commands();
  install_language_commands();
  install_trace_commands();
  install_source_view();
  install_session_commands();
  install_gdb_commands();
}

void hook_load_startup_macros(const std::string& file_name) { load_startup_macros(file_name); }

int hook_exit_status(bool unattended) { return exit_status_of_run(unattended); }

void hook_init_expanded_memory() { start_expanded_memory(); }

void hook_release_expanded_memory() { stop_expanded_memory(); }

// Neither string is cleared at this level, so what they hold when the result is 0 is decided by
// poll_break_for_main_loop.
int16_t hook_poll_break(std::string& command, std::string& report) {
  return poll_break_for_main_loop(command, report);
}

bool hook_poll_target_power(std::string& message) { return poll_target_power(message); }

bool hook_is_running() { return is_running(); }

bool hook_supervisor_mode() { return supervisor_mode(); }

void hook_idle(uint32_t elapsed_us) { port_idle(elapsed_us); }

// The server gets a pointer into `endpoint`, which is valid only while the caller's string lives
// unchanged.
int hook_serve_gdb(const std::string& endpoint) { return gdb_serve_for_startup(endpoint.c_str()); }

// `body` is assigned in both cases: a missing macro empties it, so text from an earlier lookup
// cannot linger in a reused string. The returned flag is what tells a missing macro from one with
// an empty body.
bool hook_find_macro(const std::string& name, std::string& body) {
  const MacroRecord* m = find_macro(name);
  body = m ? m->body : std::string();
  return m != nullptr;
}

void hook_level_entered(int16_t level) { reset_level_tables(level); }

std::string hook_string_variable(int16_t bank, int n) { return string_variable(bank, n); }

int32_t hook_number_variable(int16_t bank, int n) { return number_variable(bank, n); }

std::string hook_event_name() { return event_name(); }

bool hook_symbol_by_number(uint32_t number, std::string& text) { return symbol_text_by_number(number, text); }
