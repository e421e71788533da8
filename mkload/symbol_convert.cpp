#include "mkload/symbol_convert.h"

#include "mkload/line_input.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t'; }

// Checks the digit part of a local or line-number label, from position 2.
bool label_digits_follow(std::string_view name) {
  size_t i = 2;
  if (i >= name.size() || !(is_digit(name[i]) || name[i] == '$')) return false;
  ++i;
  while (i < name.size() && is_digit(name[i])) ++i;
  return i == name.size() || name[i] == 'H';
}

// The next word at or after pos, moving pos behind it; empty at the end.
std::string_view next_word(std::string_view line, size_t& pos) {
  while (pos < line.size() && is_space(line[pos])) ++pos;
  size_t start = pos;
  while (pos < line.size() && !is_space(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

}  // namespace

bool is_module_line(std::string_view line) { return line.size() >= 2 && line[0] == '$' && line[1] == '$'; }

bool is_local_label(std::string_view name) {
  return name.size() >= 2 && name[0] == '_' && name[1] == 'L' && label_digits_follow(name);
}

bool is_line_label(std::string_view name) {
  return name.size() >= 2 && name[0] == 'L' && name[1] == 'L' && label_digits_follow(name);
}

uint16_t convert_symbol_line(std::string_view line, std::string& out) {
  out.clear();
  if (is_module_line(line)) {
    out.assign(line);
    return 1;
  }
  size_t pos = 0;
  size_t line_start = 0;  // of the output line being filled
  for (;;) {
    std::string_view name = next_word(line, pos);
    if (name.empty()) break;
    std::string_view value = next_word(line, pos);
    if (value.empty()) break;  // a lone name carries nothing the loader could enter
    if (is_local_label(name)) continue;
    // " name value" would pass the loader's line length: a new line.
    if (out.size() > line_start && out.size() - line_start + name.size() + value.size() + 2 > LINE_LIMIT) {
      out += '\n';
      line_start = out.size();
    }
    out += ' ';
    if (is_line_label(name)) {
      out += '#';
      out.append(name.substr(2));
    } else {
      out.append(name);
    }
    out += ' ';
    out.append(value);
  }
  return out.empty() ? 0 : 1;
}
