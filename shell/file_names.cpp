/*
 * Uses the splitter's marks to rebuild a path from its pieces, to stop qualifier reading at a
 * quoted word, and to add a quoting hint to the error report.
 */
#include "shell/file_names.h"

#include "shell/errors.h"
#include "shell/tokenizer.h"

int16_t read_file_name(int16_t count, char** words, int16_t index, std::string& name) {
  name = words[index];
  int16_t next = static_cast<int16_t>(index + 1);
  for (; next < count && word_joined(words, next); ++next) name += words[next];
  return next;
}

int16_t qualifier_words_end(int16_t count, char** words) {
  for (int16_t i = 1; i < count; ++i)
    if (word_quoted(words, i)) return i;
  return count;
}

int16_t report_qualifier_error(int16_t count, char** words, int16_t unknown_at) {
  report_error(0);
  // For LOAD /tmp/prog, count is 3 and unknown_at is 1.
  if (unknown_at > 0 && unknown_at + 1 < count && word_joined(words, static_cast<int16_t>(unknown_at + 1))) {
    std::string path;
    read_file_name(count, words, unknown_at, path);
    host_message("Put a path that begins with \"/\" in double quotes:", ("\"" + path + "\"").c_str());
  }
  return 0;
}
