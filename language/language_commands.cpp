#include "language/language_commands.h"

#include "language/expression.h"
#include "language/variables.h"
#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "shell/values.h"
#include "symbols/symbol_names.h"
#include "target/run_engine.h"

namespace {

int16_t address_value(const char* text, uint32_t& value) { return parse_long(text, value); }

std::string last_event_name() { return event_name(); }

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
}

void reset_language_state() { reset_variables(); }
