/*
 * Gives control flow one view of two kinds of source, an open batch file and a macro body in
 * memory. Each function branches on the current level's kind and works on the file or macro at the
 * current depth in sources. Positions taken here are handed back to seek_source, which moves the
 * same read point that read_skipped_line advances, so a position is only meaningful on the level
 * where it was taken.
 */
#include "language/source_lines.h"

#include <cstdio>
#include <cstring>

#include "shell/levels.h"
#include "shell/tokenizer.h"

namespace {

FILE* current_batch_file() { return sources.batch_file[static_cast<size_t>(sources.batch_depth)]; }
MacroRun& current_macro() { return sources.macro[static_cast<size_t>(sources.macro_depth)]; }

void drop_leading_blanks(std::string& line) {
  size_t first = line.find_first_not_of(" \t");
  line.erase(0, first == std::string::npos ? line.size() : first);
}

}  // namespace

bool level_is_command_file() {
  int16_t kind = current_level_kind();
  return kind == LEVEL_BATCH || kind == LEVEL_MACRO;
}

ScriptPosition line_start_position() {
  ScriptPosition p;
  p.offset = sources.line_start_offset;
  p.place = sources.line_start_position;
  return p;
}

ScriptPosition next_line_position() {
  ScriptPosition p;
  if (current_level_kind() == LEVEL_BATCH) {
    FILE* f = current_batch_file();
    long offset = f ? std::ftell(f) : -1;
    p.offset = offset < 0 ? 0 : static_cast<uint32_t>(offset);
  } else if (current_level_kind() == LEVEL_MACRO) {
    p.place = current_macro().read_position;
  }
  return p;
}

bool seek_source(const ScriptPosition& position) {
  if (current_level_kind() == LEVEL_BATCH) {
    FILE* f = current_batch_file();
    // A successful fseek also clears the end-of-file state, so a loop can jump back after the last
    // line has been read.
    return f && std::fseek(f, static_cast<long>(position.offset), SEEK_SET) == 0;
  }
  if (current_level_kind() == LEVEL_MACRO) {
    MacroRun& m = current_macro();
    // A place past the end is held at the body's size, where the next read gives SOURCE_END.
    m.read_position = position.place < m.body.size() ? position.place : m.body.size();
    return true;
  }
  return false;
}

int16_t read_skipped_line(std::string& line) {
  line.clear();
  if (current_level_kind() == LEVEL_BATCH) {
    if (!read_batch_line(line)) {
      FILE* f = current_batch_file();
      return f && std::ferror(f) ? SOURCE_READ_ERROR : SOURCE_END;
    }
  } else if (current_level_kind() == LEVEL_MACRO) {
    MacroRun& m = current_macro();
    if (m.read_position >= m.body.size()) return SOURCE_END;
    // A line that reaches MACRO_LINE_MAX before its CR is cut there, and the next call returns the
    // rest as a line of its own.
    while (m.read_position < m.body.size() && line.size() < MACRO_LINE_MAX) {
      char c = m.body[m.read_position++];
      line += c;
      if (c == '\r') break;
    }
  } else {
    return SOURCE_END;
  }
  strip_line_controls(line);
  drop_leading_blanks(line);
  return SOURCE_LINE;
}

// The sizes must be equal, so neither "ENDIF" nor "ENDI" with a trailing blank matches ENDI.
bool line_closes_with(const std::string& line, const char* word) {
  return line.size() == std::strlen(word) && compare_no_case(line.c_str(), word, line.size()) == 0;
}

// Only the beginning is compared, so "WHILE(@1)" matches WHILE without a blank after the word.
bool line_opens_with(const std::string& line, const char* word) {
  size_t n = std::strlen(word);
  return line.size() >= n && compare_no_case(line.c_str(), word, n) == 0;
}
