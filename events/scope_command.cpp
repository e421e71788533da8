// SCOPE [count | $]
//
// While the user program runs, samples the address on the bus (the latched
// bus address and its function code) and prints it with the name of the
// symbol there: count lines (default 1), or with "$" until the output is
// stopped or the program stops.
#include <cstring>
#include <string>

#include "events/event_commands.h"
#include "shell/address.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/values.h"
#include "symbols/symbol_names.h"
#include "target/board.h"

namespace {

std::string sample_line() {
  uint32_t address = 0;
  uint8_t function_code = 0;
  latch_bus_address(address, function_code);
  std::string line;
  format_address(line, address, function_code);
  if (const char* name = symbol_name_at(address)) {
    line += ' ';
    line += name;
  }
  line += '\n';
  return line;
}

}  // namespace

int16_t scope_command(int16_t count, char** words) {
  if (count > 2) return report_error(ERR_SYNTAX);
  bool endless = false;
  uint32_t lines = 1;
  if (count == 2) {
    if (std::strcmp(words[1], "$") == 0) {
      endless = true;
    } else {
      if (!parse_decimal(words[1], lines)) return report_error(0);
      if (lines == 0) return report_error(ERR_NO_PARAMETER, words[1]);
    }
  }
  if (!is_running()) {
    put_text("** You must begin emulation first\n");
    return 1;
  }
  do {
    if (!put_text(sample_line().c_str())) return 1;
  } while (is_running() && (endless || --lines > 0));
  return 1;
}
