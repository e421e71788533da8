#include "language/macro_file.h"

#include <string>

#include "language/macros.h"
#include "shell/errors.h"
#include "shell/tokenizer.h"

namespace {

// One whole line, without its line end, NUL bytes and Ctrl-Z. At most
// `limit` characters are kept; `too_long` says when more were there. False
// at the end of the file with nothing read.
bool read_line(FILE* file, std::string& line, size_t limit, bool& too_long) {
  line.clear();
  too_long = false;
  int c = std::fgetc(file);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
    if (c == '\r' || c == '\0' || c == 0x1A) continue;
    if (line.size() < limit) {
      line += static_cast<char>(c);
    } else {
      too_long = true;
    }
  }
  return true;
}

// The words of a line split at blanks and tabs: the first two.
void first_words(const std::string& line, std::string& first, std::string& second) {
  first.clear();
  second.clear();
  size_t p = line.find_first_not_of(" \t");
  if (p == std::string::npos) return;
  size_t end = line.find_first_of(" \t", p);
  first = line.substr(p, end == std::string::npos ? std::string::npos : end - p);
  if (end == std::string::npos) return;
  p = line.find_first_not_of(" \t", end);
  if (p == std::string::npos) return;
  end = line.find_first_of(" \t", p);
  second = line.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

// Reads a body up to its end line. False when it does not fit a body.
bool read_body(FILE* file, std::string& body) {
  bool fits = true;
  std::string line;
  bool too_long = false;
  while (read_line(file, line, MACRO_BODY_MAX, too_long) && !(ends_macro_body(line) && !too_long)) {
    if (!fits) continue;
    if (too_long || !fits_macro_body(body.size(), line.size())) {
      fits = false;
      continue;
    }
    body += line;
    body += '\r';
  }
  return fits;
}

}  // namespace

void read_macro_file(FILE* file, MacroFileReport& report) {
  std::string line;
  std::string first;
  std::string name;
  bool too_long = false;
  while (read_line(file, line, MACRO_BODY_MAX, too_long)) {
    first_words(line, first, name);
    upper_case(first);
    if (first != "MACRO") continue;
    if (!macro_list.table_usable) {
      report.no_memory = true;
      return;
    }
    upper_case(name);
    std::string body;
    bool fits = read_body(file, body);
    if (name.empty()) continue;  // a MACRO line that names nothing
    if (!fits || name.size() > MACRO_NAME_MAX) {
      ++report.size_over;
      delete_macro(name);  // a macro of that name has lost its body
      continue;
    }
    MacroRecord* m = make_macro(name);
    if (!m) {
      report.table_full = true;
      return;
    }
    m->body = body;
    ++report.loaded;
    macro_list.table_usable = true;
  }
}

bool write_macro_file(FILE* file) {
  for (const MacroRecord& m : macro_list.records) {
    std::string text = "MACRO " + m.name + "\n";
    for (char c : m.body) text += c == '\r' ? '\n' : c;
    text += "\n";
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) return false;
  }
  return std::ferror(file) == 0;
}

void report_macro_file(const MacroFileReport& report) {
  for (int i = 0; i < report.size_over; ++i) host_error(HERR_TAG, HERR_SIZE_OVER);
  if (report.no_memory) host_error(HERR_TAG, HERR_NOT_ENOUGH_MEMORY);
  if (report.table_full) host_message("MACRO table", "full.");
}
