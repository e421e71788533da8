#include "objfiles/object_lines.h"

LineRead read_object_line(FILE* file, ObjectLine& line) {
  line.length = 0;
  line.text[0] = '\0';
  int c = getc_unlocked(file);
  if (c == EOF) return LineRead::end_of_file;
  ++line.number;
  bool ended_by_nul = false;
  size_t characters = 0;  // of the whole line, a NUL and what follows it included
  bool cr_last = false;   // the last character was a "\r" (not counted until another follows)
  for (; c != EOF && c != '\n'; c = getc_unlocked(file)) {
    if (cr_last) ++characters;
    cr_last = c == '\r';
    if (!cr_last) ++characters;
    if (c == '\0') ended_by_nul = true;
    if (!ended_by_nul && line.length < OBJECT_LINE_MAX) line.text[line.length++] = static_cast<char>(c);
  }
  if (characters > OBJECT_LINE_MAX) {
    line.length = 0;
    line.text[0] = '\0';
    return LineRead::too_long;
  }
  if (line.length > 0 && line.text[line.length - 1] == '\r') --line.length;
  line.text[line.length] = '\0';
  return LineRead::got_line;
}

LongLineMessage long_line_message(const std::string& file_name, uint32_t number) {
  char reason[48];
  std::snprintf(reason, sizeof reason, "is longer than %zu characters.", OBJECT_LINE_MAX);
  return {"Line " + std::to_string(number) + " of \"" + file_name + "\"", reason};
}

std::string object_file_name(const char* word, const char* extension) {
  std::string name = word;
  size_t last = name.find_last_of("\\/");
  size_t tail = last == std::string::npos ? 0 : last + 1;
  if (!name.empty() && name.find('.', tail) == std::string::npos) name += extension;
  return name;
}
