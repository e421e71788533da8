#include "symbols/symbol_commands.h"

#include <string>

#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "symbols/symbol_display.h"
#include "symbols/symbol_names.h"

namespace {

int16_t expression_symbol(const char* name, uint32_t& address, uint8_t& space) {
  return symbol_term_value(name, &address, &space);
}

}  // namespace

int16_t raw_eshow_command(int16_t count, char** words) {
  std::string line;
  if (!format_raw_event_line(count >= 2 ? words[1] : nullptr, line)) return report_error(0);
  // The display is one line: a 0 from put_text (the user stopped the output)
  // leaves nothing further to skip, and is no failure.
  put_text(line.c_str());
  return 1;
}

void install_symbol_commands() {
  install_target_handler(ICE_ESHOW_RAW, raw_eshow_command);
  value_symbol_lookup = expression_symbol;
}
