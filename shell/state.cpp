#include "shell/state.h"

ShellState shell;

void assign_bounded(std::string& out, const std::string& text, size_t limit) {
  out.assign(text, 0, text.size() < limit ? text.size() : limit);
}

int16_t set_key_definition(int slot, const std::string& text) {
  // The start-up slot is written by the program itself with the batch file
  // name from the command line, which may be a long path: it may hold a
  // whole command line. The function keys keep their 79 characters.
  size_t limit = slot == STARTUP_KEY_SLOT ? COMMAND_LINE_MAX : KEY_TEXT_MAX;
  if (slot < 1 || slot > KEY_SLOTS || text.size() > limit) return 0;
  shell.key_definitions[static_cast<size_t>(slot)] = text;
  return 1;
}
