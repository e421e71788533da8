// MACro name     defines (or redefines) a macro: the lines that follow, up
//                to an empty line, are its body. In a batch file they are
//                the file's next lines, elsewhere they are typed at the
//                "MACRO>" prompt.
// MShow [name]   lists one macro or all, each line numbered.
// MDelete name   deletes a macro.
//
// A macro runs when a line's first word names it; its lines then come from
// its body with %1 .. %10 replaced by the words of the call (the shell's
// macro level, shell/levels.h).
#include <string>

#include "language/language_commands.h"
#include "language/macros.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/levels.h"
#include "shell/line_editor.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

namespace {

std::string word_in_upper_case(int n) {
  std::string w = host_words.word[static_cast<size_t>(n)].data();
  upper_case(w);
  return w;
}

// The next line of a definition: the batch file's next line (shown as it
// is read), or a line typed at the prompt. False at the end of the file or
// when the user pressed ESC.
bool read_definition_line(std::string& line) {
  line.clear();
  if (shell.echo_mode == ECHO_ON) show_prompt("MACRO>");
  if (current_level_kind() == LEVEL_BATCH) {
    if (!read_batch_line(line)) return false;
    strip_line_controls(line);
    show_messagef("%s\n", line.c_str());
    return true;
  }
  return read_input_line(line) != 0;
}

// Collects a body up to its empty line. A body that grows past 5000 bytes
// gives "Size Over" once; the rest of the definition is still read, so none
// of its lines runs as a command. False after that message.
bool collect_body(std::string& body) {
  bool over = false;
  std::string line;
  while (read_definition_line(line) && !ends_macro_body(line)) {
    if (over) continue;
    if (sources.line_cut || !fits_macro_body(body.size(), line.size())) {
      host_error(HERR_TAG, HERR_SIZE_OVER);
      over = true;
      continue;
    }
    body += line;
    body += '\r';
  }
  return !over;
}

// "MACRO name" and the numbered lines. False when the user stopped the
// listing.
bool show_macro(const MacroRecord& m) {
  if (!put_textf("MACRO %s\n", m.name.c_str())) return false;
  int number = 0;
  size_t start = 0;
  while (start < m.body.size()) {
    size_t end = m.body.find('\r', start);
    if (end == std::string::npos) end = m.body.size();
    std::string line = m.body.substr(start, end - start);
    if (!put_textf("%3d: %s\n", ++number, line.c_str())) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

int16_t macro_host_command(const char*) {
  if (host_words.count < 2) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return 0;
  }
  if (!macro_list.table_usable) {
    host_error(HERR_TAG, HERR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const std::string name = word_in_upper_case(1);
  MacroRecord* m = make_macro(name);
  if (!m) {
    host_message("MACRO table", "full.");
    return 0;
  }
  std::string body;
  if (!collect_body(body)) {
    delete_macro(name);  // a macro without its body must not run
    return 0;
  }
  m = find_macro(name);
  if (m) m->body = body;
  return 1;
}

int16_t mshow_host_command(const char*) {
  if (host_words.count < 2) {
    for (const MacroRecord& m : macro_list.records) {
      if (!show_macro(m)) break;
    }
    return 1;
  }
  const MacroRecord* m = find_macro(word_in_upper_case(1));
  if (!m) {
    host_error(HERR_TAG, HERR_MACRO_NOT_FOUND);
    return 0;
  }
  show_macro(*m);
  return 1;
}

int16_t mdelete_host_command(const char*) {
  if (host_words.count < 2) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return 0;
  }
  const std::string name = word_in_upper_case(1);
  if (!delete_macro(name)) {
    host_error(HERR_TAG, HERR_MACRO_NOT_FOUND);
    return 0;
  }
  show_messagef("Macro %s deleted.\n", name.c_str());
  return 1;
}
