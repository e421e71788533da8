// HElp [topic]
//
// Shows text from the help file "<program name>.HLP" (help_file.h): without
// a topic the general help text, with one the topic that the index gives for
// it, under the headings "COMMAND:" and "SYNTAX:". The file is looked for in
// the current directory, then in the directories of the PATH, then beside
// the program itself (where the build puts it); a name that does not exist
// as written is found without regard to case. Every line goes through the
// normal output, so ESC stops a long text and the echo mode applies.
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "language/help_file.h"
#include "language/session_commands.h"
#include "platform/files.h"
#include "platform/program_location.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/file_search.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

namespace {

FILE* open_help_file() {
  const std::string name = shell.program_name + ".HLP";
  if (FILE* f = search_file(name.c_str(), "r")) return f;
  const std::string dir = program_directory();
  if (dir.empty()) return nullptr;
  return open_host_file((dir + "/" + name).c_str(), "r");
}

int16_t show_lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (!put_text(line.c_str())) break;  // the user stopped the text
  }
  return 1;
}

}  // namespace

int16_t help_host_command(const char*) {
  FILE* file = open_help_file();
  if (!file) {
    host_error(HERR_TAG, HERR_FILE_OPEN);
    return 0;
  }
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[HELP_BUFFER_SIZE]);
  if (!buffer) {
    std::fclose(file);
    host_error(HERR_TAG, HERR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const bool topic = host_words.count >= 2;
  HelpStatus status = topic ? help_read_topic(file, host_words.word[1].data(), buffer.get())
                            : help_read_general(file, buffer.get());
  std::fclose(file);
  if (status == HELP_NOT_FOUND) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return 0;
  }
  if (status != HELP_OK) {
    host_error(HERR_TAG, HERR_FILE_READ);
    return 0;
  }
  return show_lines(topic ? help_topic_lines(buffer.get()) : help_text_lines(buffer.get()));
}
