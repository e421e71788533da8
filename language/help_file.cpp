/*
 * Finds a help text by counting: the position of the matching index line tells how many separators
 * to skip before the section is read. The stream is only read forward, so a lookup has to begin at
 * the start of the file. One buffer from the caller holds the index lines first and then the
 * section, which the layout functions split into lines for display.
 */
#include "language/help_file.h"

#include <cstring>

namespace {

bool is_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#' || c == '$' ||
         c == '.' || c == '_';
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// One line of at most HELP_SECTION_MAX characters (the rest of a longer line
// is dropped) without its line end; false at the end of the file.
bool read_line(FILE* file, char* buffer) {
  size_t n = 0;
  int c = std::getc(file);
  // Only an end of file before the first character gives false; a last line without a line feed is
  // still returned.
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(file)) {
    if (c != '\r' && n < HELP_SECTION_MAX) buffer[n++] = static_cast<char>(c);
  }
  buffer[n] = '\0';
  return true;
}

// Splits a text at its line ends; a last line without one still counts.
std::vector<std::string> split_lines(const char* text) {
  std::vector<std::string> lines;
  const char* p = text;
  while (*p) {
    const char* end = std::strchr(p, '\n');
    if (!end) {
      lines.emplace_back(p);
      break;
    }
    lines.emplace_back(p, end);
    p = end + 1;
  }
  return lines;
}

}  // namespace

bool help_topic_matches(const char* line, const char* topic) {
  size_t i = 0;
  while (topic[i] && line[i] && upper(topic[i]) == upper(line[i])) ++i;
  if (topic[i] == '\0' && line[i] == '\0') return true;
  // For the index line "HElp", "he" stops at the lower-case "l" and matches, while "h" stops at
  // the capital "E" and does not.
  bool topic_ended = topic[i] == '\0' || !is_name_character(topic[i]);
  return topic_ended && line[i] >= 'a' && line[i] <= 'z';
}

HelpStatus help_find_topic(FILE* file, const char* topic, char* buffer, int* index) {
  for (int k = 0;; ++k) {
    if (!read_line(file, buffer)) return HELP_READ_ERROR;
    size_t n = std::strlen(buffer);
    while (n > 0 && (buffer[n - 1] == ' ' || buffer[n - 1] == '\t')) buffer[--n] = '\0';
    // Tested after the trailing blanks are cut, so a line of blanks also ends the index, and
    // before the match, so the topic "end" is never found.
    if (n == 0 || std::strcmp(buffer, "end") == 0) return HELP_NOT_FOUND;
    if (help_topic_matches(buffer, topic)) {
      *index = k;
      return HELP_OK;
    }
  }
}

HelpStatus help_skip_separators(FILE* file, int count) {
  bool backslash = false;
  while (count > 0) {
    int c = std::getc(file);
    if (c == EOF) return HELP_READ_ERROR;
    if (c == '\\' && backslash) {
      --count;
      // Forgetting the counted pair keeps separators from overlapping: three backslashes count as
      // one, four as two.
      backslash = false;
    } else {
      backslash = c == '\\';
    }
  }
  return HELP_OK;
}

HelpStatus help_read_section(FILE* file, char* buffer) {
  size_t n = 0;
  buffer[0] = '\0';
  int c = std::getc(file);
  if (c == '\r') c = std::getc(file);
  if (c == '\n') c = std::getc(file);  // the rest of the separator's line
  for (;; c = std::getc(file)) {
    if (c == EOF) return HELP_READ_ERROR;  // no closing separator
    if (c == '\\') {
      int next = std::getc(file);
      if (next == '\\') break;
      // The character after a single backslash goes back to the stream, so the loop treats it like
      // any other, dropping it if it is a carriage return.
      if (next != EOF) std::ungetc(next, file);
    }
    // Characters beyond the limit are still read, because the closing separator has to be found
    // for the section to be valid.
    if (c != '\r' && n < HELP_SECTION_MAX) buffer[n++] = static_cast<char>(c);
  }
  buffer[n] = '\0';
  return HELP_OK;
}

HelpStatus help_read_general(FILE* file, char* buffer) {
  HelpStatus s = help_skip_separators(file, 1);
  return s == HELP_OK ? help_read_section(file, buffer) : s;
}

HelpStatus help_read_topic(FILE* file, const char* topic, char* buffer) {
  int index = 0;
  HelpStatus s = help_find_topic(file, topic, buffer, &index);
  if (s != HELP_OK) return s;
  // One separator ends the index and one ends the general text, then one follows each earlier
  // topic: index 0 skips 2, index 3 skips 5.
  s = help_skip_separators(file, index + 2);
  return s == HELP_OK ? help_read_section(file, buffer) : s;
}

std::vector<std::string> help_topic_lines(const char* section) {
  static const char* const HEADINGS[] = {"COMMAND:", "SYNTAX:"};
  const std::string indent(HELP_HEADING_WIDTH, ' ');
  std::vector<std::string> out;
  int part = 0;
  bool first_line = true;
  for (const std::string& line : split_lines(section)) {
    if (line == "%") {
      ++part;
      first_line = true;
      continue;
    }
    if (first_line) {
      std::string heading = part < 2 ? HEADINGS[part] : "";
      // Padded only when text follows, so a heading whose first line is empty carries no trailing
      // blanks.
      if (!line.empty()) heading.resize(HELP_HEADING_WIDTH, ' ');
      out.push_back("\n");
      out.push_back(heading + line + "\n");
      first_line = false;
    } else {
      out.push_back(line.empty() ? "\n" : indent + line + "\n");
    }
  }
  out.push_back("\n");
  return out;
}

std::vector<std::string> help_text_lines(const char* section) {
  std::vector<std::string> out;
  for (const std::string& line : split_lines(section)) out.push_back(line + "\n");
  return out;
}
