// libFuzzer target: any bytes as a help file, read the way HElp reads it:
// the general text, the topic of the first index line, and a few other
// topics. Traps when one of these invariants breaks:
//   - every read answers HELP_OK, HELP_NOT_FOUND or HELP_READ_ERROR, and
//     the general text is never "not found" (it has no index lookup);
//   - a section read holds at most HELP_SECTION_MAX characters, its
//     terminator inside the work buffer, and no CR;
//   - the first index line, asked for as a topic, is found as line 0 (a
//     line always selects itself) unless it ends the index;
//   - every shown line ends in "\n" and has no other line end; a topic's
//     lines begin with a heading field of 11 characters ("COMMAND:",
//     "SYNTAX:" or blanks) or are empty, and the last one is "\n".
// Sources: language/help_file.cpp
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "language/help_file.h"

namespace {

void check_section(const char* buffer) {
  const size_t n = strnlen(buffer, HELP_BUFFER_SIZE);
  if (n > HELP_SECTION_MAX) __builtin_trap();
  if (std::memchr(buffer, '\r', n)) __builtin_trap();
}

void check_lines(const std::vector<std::string>& lines, bool topic) {
  for (const std::string& line : lines) {
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) __builtin_trap();
    if (!topic || line == "\n") continue;
    const std::string head = line.substr(0, HELP_HEADING_WIDTH);
    const bool heading = head.rfind("COMMAND:", 0) == 0 || head.rfind("SYNTAX:", 0) == 0 ||
                         head == std::string(HELP_HEADING_WIDTH, ' ');
    if (!heading && line != "COMMAND:\n" && line != "SYNTAX:\n") __builtin_trap();
  }
  if (topic && (lines.empty() || lines.back() != "\n")) __builtin_trap();
}

FILE* open_text(const uint8_t* data, size_t size) {
  return size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : fmemopen(nullptr, 1, "r");
}

void read_topic(const uint8_t* data, size_t size, const char* topic, char* buffer) {
  FILE* f = open_text(data, size);
  if (!f) return;
  HelpStatus s = help_read_topic(f, topic, buffer);
  std::fclose(f);
  if (s != HELP_OK && s != HELP_NOT_FOUND && s != HELP_READ_ERROR) __builtin_trap();
  if (s == HELP_OK) {
    check_section(buffer);
    check_lines(help_topic_lines(buffer), true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<char> buffer(HELP_BUFFER_SIZE);

  FILE* f = open_text(data, size);
  if (!f) return 0;
  HelpStatus s = help_read_general(f, buffer.data());
  std::fclose(f);
  if (s != HELP_OK && s != HELP_READ_ERROR) __builtin_trap();
  if (s == HELP_OK) {
    check_section(buffer.data());
    check_lines(help_text_lines(buffer.data()), false);
  }

  // The first index line, as the index reader sees it.
  std::string first(reinterpret_cast<const char*>(data), size);
  first = first.substr(0, first.find('\n'));
  std::string line;
  for (char c : first) {
    if (c == '\0') break;
    if (c != '\r' && line.size() < HELP_SECTION_MAX) line += c;
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  const bool ends_index = line.empty() || line == "end" || line.size() != std::strlen(line.c_str());
  if (!ends_index && first.find('\0') == std::string::npos) {
    f = open_text(data, size);
    if (!f) return 0;
    int index = -1;
    s = help_find_topic(f, line.c_str(), buffer.data(), &index);
    std::fclose(f);
    if (s != HELP_OK || index != 0) __builtin_trap();
    read_topic(data, size, line.c_str(), buffer.data());
  }
  for (const char* topic : {"D", "SYM", "$$ESHOW", ":", ""}) read_topic(data, size, topic, buffer.data());
  return 0;
}
