// MSAve file   saves every macro to a macro file (".mac" when the name has
//              no extension).
// MLoad file   loads the macros of a macro file.
// And the start-up load of the macro file named after the program.
//
// MSAve writes a new file beside the old one and renames it into place
// only when it is complete, so a failed save leaves an existing macro file
// as it was.
#include <cstdio>
#include <string>

#include "language/file_names.h"
#include "language/language_commands.h"
#include "language/macro_file.h"
#include "language/macros.h"
#include "platform/files.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/file_search.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

namespace {

// The file name of MSAve and MLoad, or empty after the parameter error.
std::string macro_file_name() {
  std::string name;
  first_argument(name);
  if (name.empty()) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return {};
  }
  return with_default_extension(name, ".mac");
}

}  // namespace

int16_t msave_host_command(const char*) {
  const std::string name = macro_file_name();
  if (name.empty()) return 0;
  if (macro_count() == 0) {
    show_messagef("No macros stored.\n");
    return 1;
  }
  FileReplacement out;
  if (!open_replacement(host_path(name.c_str()).c_str(), "w", out)) {
    host_error(HERR_TAG, HERR_FILE_OPEN);
    return 0;
  }
  show_messagef("Saving macros to file: %s\n", name.c_str());
  if (!write_macro_file(out.file)) {
    discard_replacement(out);
    host_error(HERR_TAG, HERR_FILE_WRITE);
    return 0;
  }
  if (!commit_replacement(out)) {
    host_error(HERR_TAG, HERR_FILE_CLOSE);
    return 0;
  }
  show_messagef("%s %sed.\n", "\nmacro save", "complet");
  return 1;
}

int16_t mload_host_command(const char*) {
  const std::string name = macro_file_name();
  if (name.empty()) return 0;
  FILE* file = open_host_file(name.c_str(), "r");
  if (!file) {
    host_error(HERR_TAG, HERR_FILE_OPEN);
    return 0;
  }
  if (shell.echo_mode == ECHO_ON) show_messagef("Loading macros ...\n");
  MacroFileReport report;
  read_macro_file(file, report);
  const bool read_failed = std::ferror(file) != 0;
  const bool closed = std::fclose(file) == 0;
  report_macro_file(report);
  if (read_failed) host_error(HERR_TAG, HERR_FILE_READ);
  if (!closed) host_error(HERR_TAG, HERR_FILE_CLOSE);
  if (shell.echo_mode == ECHO_ON) show_messagef("Load completed.\n");
  return read_failed || !closed ? 0 : 1;
}

void load_startup_macros(const std::string& file_name) {
  FILE* file = search_file(file_name.c_str(), "r");
  if (!file) return;
  show_messagef("Loading macro file ...\n");
  MacroFileReport report;
  read_macro_file(file, report);
  const bool read_failed = std::ferror(file) != 0;
  std::fclose(file);
  report_macro_file(report);
  if (read_failed) host_error(HERR_TAG, HERR_FILE_READ);
}
