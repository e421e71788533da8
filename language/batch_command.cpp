// BAtch file [PATH]
//
// Runs a batch file: a text file of commands, one per line, read by the
// main loop until its end. The name is the first argument of the line (in
// double quotes it may hold blanks); ".cmd" is added when its last part has
// no ".". With the word PATH behind it, a file that is not found as named
// is searched along the PATH saved at start-up. The file is read in binary
// mode, so the places that loops and labels return to are exact offsets.
// At most 10 batch files run at once.
#include <cstdio>
#include <string>

#include "language/file_names.h"
#include "language/language_commands.h"
#include "platform/files.h"
#include "shell/errors.h"
#include "shell/file_search.h"
#include "shell/levels.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

namespace {

// The word behind the first argument of the line (the first argument
// quoted or not), or empty.
std::string second_argument(const std::string& line) {
  size_t p = line.find_first_of(" \t");
  if (p == std::string::npos) return {};
  p = line.find_first_not_of(" \t", p);
  if (p == std::string::npos) return {};
  if (line[p] == '"') {
    size_t close = line.find('"', p + 1);
    if (close == std::string::npos) return {};
    p = close + 1;
  } else {
    p = line.find_first_of(" \t,", p);
    if (p == std::string::npos) return {};
  }
  p = line.find_first_not_of(" \t,", p);
  if (p == std::string::npos) return {};
  size_t end = line.find_first_of(" \t,", p);
  return line.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

}  // namespace

int16_t batch_host_command(const char*) {
  if (sources.batch_depth >= MAX_BATCH_DEPTH || sources.current >= MAX_SOURCE_LEVEL) {
    host_message("Maximum nesting of batchfiles", "reached.");
    return 0;
  }
  std::string name;
  first_argument(name);
  if (name.empty()) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return 0;
  }
  name = with_default_extension(name, ".cmd");
  std::string second = second_argument(shell.command_line);
  upper_case(second);
  FILE* file = second == "PATH" ? search_file(name.c_str(), "rb") : open_host_file(name.c_str(), "rb");
  if (!file) {
    host_error(HERR_TAG, HERR_FILE_OPEN);
    return 0;
  }
  if (!push_batch_level(file, batch_prompt_name(name))) {
    std::fclose(file);
    return 0;
  }
  return 1;
}
