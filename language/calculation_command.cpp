// Calculation expression
//
// Evaluates the rest of the line with the calculator's own syntax
// (calculator.h) and shows the value as hexadecimal, unsigned and signed
// decimal, octal and binary. Symbol names take their value from the symbol
// table. Every failure gives the one message "KEV : Calculate argument
// error " and a new line.
#include "language/calculator.h"
#include "language/session_commands.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "symbols/symbol_names.h"

namespace {

int16_t symbol_lookup(const char* name, uint32_t* value) { return symbol_value(name, value); }

}  // namespace

int16_t calculation_host_command(const char* text) {
  uint32_t value = 0;
  if (calculate(text, symbol_lookup, &value) != CALC_OK) {
    host_message("Calculate argument error", "");
    return 0;
  }
  show_messagef("%s", calculation_lines(value).c_str());
  return 1;
}
