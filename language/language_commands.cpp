/*
 * Connects the command language to the shell and to the expression evaluator.
 * install_language_commands stores three small adapters in expression_hooks, through which the
 * evaluator parses numbers, asks for the event name and looks up symbols, and then enters each
 * language handler under its HOST_ keyword. reset_language_state clears what those commands leave
 * behind but keeps the hooks and handlers, so nothing has to be installed again after a reset.
 */
#include "language/language_commands.h"

#include "language/exit_status.h"
#include "language/expression.h"
#include "language/file_commands.h"
#include "language/level_tables.h"
#include "language/macros.h"
#include "language/variables.h"
#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "shell/values.h"
#include "symbols/symbol_names.h"
#include "target/run_engine.h"

namespace {

int16_t address_value(const char* text, uint32_t& value) { return parse_long(text, value); }

std::string last_event_name() { return event_name(); }

// An address without a symbol gives a null name, and a std::string must not be built from null, so
// it becomes an empty string here.
std::string symbol_at(uint32_t address) {
  const char* name = symbol_name_at(address);
  return name ? name : "";
}

}  // namespace

void install_language_commands() {
  expression_hooks.address_value = address_value;
  expression_hooks.event_name = last_event_name;
  expression_hooks.symbol_at = symbol_at;
  install_host_handler(HOST_LET, let_host_command);
  install_host_handler(HOST_BATCH, batch_host_command);
  install_host_handler(HOST_IF, if_host_command);
  install_host_handler(HOST_ELSE, else_host_command);
  install_host_handler(HOST_ENDI, endi_host_command);
  install_host_handler(HOST_WHILE, while_host_command);
  install_host_handler(HOST_ENDW, endw_host_command);
  install_host_handler(HOST_REPEAT, repeat_host_command);
  install_host_handler(HOST_ENDR, endr_host_command);
  install_host_handler(HOST_LOOPOUT, loopout_host_command);
  install_host_handler(HOST_LABEL, label_host_command);
  install_host_handler(HOST_GOTO, goto_host_command);
  install_host_handler(HOST_EXIT, exit_host_command);
  install_host_handler(HOST_MACRO, macro_host_command);
  install_host_handler(HOST_MSHOW, mshow_host_command);
  install_host_handler(HOST_MDELETE, mdelete_host_command);
  install_host_handler(HOST_MSAVE, msave_host_command);
  install_host_handler(HOST_MLOAD, mload_host_command);
  install_host_handler(HOST_WAIT, wait_host_command);
  install_file_commands();
}

// Besides the language's own stores this drops the result of the last run, which expressions could
// otherwise still see.
void reset_language_state() {
  reset_variables();
  reset_all_level_tables();
  reset_macros();
  reset_run_outcome();
}
