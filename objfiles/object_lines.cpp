#include "objfiles/object_lines.h"

bool read_object_line(FILE* file, ObjectLine& line) {
  line.length = 0;
  bool ended_by_nul = false;
  int c = getc_unlocked(file);
  if (c == EOF) {
    line.text[0] = '\0';
    return false;
  }
  for (; c != EOF && c != '\n'; c = getc_unlocked(file)) {
    if (c == '\0') ended_by_nul = true;
    if (!ended_by_nul && line.length < OBJECT_LINE_MAX) line.text[line.length++] = static_cast<char>(c);
  }
  if (line.length > 0 && line.text[line.length - 1] == '\r') --line.length;
  line.text[line.length] = '\0';
  return true;
}

std::string object_file_name(const char* word, const char* extension) {
  std::string name = word;
  size_t last = name.find_last_of("\\/");
  size_t tail = last == std::string::npos ? 0 : last + 1;
  if (!name.empty() && name.find('.', tail) == std::string::npos) name += extension;
  return name;
}
