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

// The first argument of the host command line, or nullptr without one.
const char* host_argument() { return host_words.count >= 2 ? host_words.word[1].data() : nullptr; }

// Runs a command core: shows its text, or the parameter error when it refused.
int16_t run_host_core(int16_t (*core)(const char*, std::string&)) {
  std::string text;
  if (!core(host_argument(), text)) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return 0;
  }
  if (!text.empty()) show_messagef("%s", text.c_str());
  return 1;
}

int16_t expression_symbol(const char* name, uint32_t& address, uint8_t& space) {
  return symbol_term_value(name, &address, &space);
}

}  // namespace

int16_t raw_eshow_command(int16_t count, char** words) {
  std::string line;
  if (!format_raw_event_line(count >= 2 ? words[1] : nullptr, line)) return report_error(0);
  console_io(CONSOLE_PUT_TEXT, line.c_str());
  return 1;
}

int16_t symlen_host_command(const char*) { return run_host_core(symlen_command); }
int16_t modlen_host_command(const char*) { return run_host_core(modlen_command); }
int16_t defmodule_host_command(const char*) { return run_host_core(defmodule_command); }
int16_t display_host_command(const char*) { return run_host_core(display_command); }

void install_symbol_commands() {
  install_target_handler(ICE_ESHOW_RAW, raw_eshow_command);
  install_host_handler(HOST_SYMLEN, symlen_host_command);
  install_host_handler(HOST_MODLEN, modlen_host_command);
  install_host_handler(HOST_DEFMODULE, defmodule_host_command);
  install_host_handler(HOST_DISPLAY, display_host_command);
  value_symbol_lookup = expression_symbol;
}
