// Journal file, NOJournal, LOG file, NOLog
//
// The command journal takes every line typed at the keyboard, so that it can
// be run again as a batch file; the transaction log takes what is shown (as
// the echo mode decides, shell/console.h) and the typed lines while the echo
// mode is ON. The main loop and the console write them (shell/logfiles.h);
// these commands open and close them. The file name is the first argument
// of the line: a double-quoted name may hold blanks, otherwise it ends at a
// blank, tab or comma.
#include <cstdio>
#include <string>

#include "language/session_commands.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/logfiles.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

namespace {

// The name with `extension` appended when its last part holds no ".".
std::string with_extension(const std::string& name, const char* extension) {
  size_t slash = name.find_last_of("/\\");
  size_t last = slash == std::string::npos ? 0 : slash + 1;
  if (name.find('.', last) != std::string::npos) return name;
  return name + extension;
}

// Opens `file` for the journal or the log. `subject` names it in the
// "already active" message.
int16_t open_text_file(FILE*& file, const char* subject, const char* extension) {
  if (file) {
    host_message(subject, "already active");
    return 0;
  }
  std::string name;
  first_argument(shell.command_line.c_str(), name);
  if (name.empty()) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return 0;
  }
  FILE* f = std::fopen(with_extension(name, extension).c_str(), "w");
  if (!f) {
    host_error(HERR_TAG, HERR_FILE_OPEN);
    return 0;
  }
  file = f;
  return 1;
}

}  // namespace

int16_t journal_host_command(const char*) { return open_text_file(log_files.journal, "Journalling", ".cmd"); }

int16_t log_host_command(const char*) { return open_text_file(log_files.log, "Transaction logging", ".log"); }

int16_t nojournal_host_command(const char*) { return close_journal(); }

int16_t nolog_host_command(const char*) { return close_log(); }
