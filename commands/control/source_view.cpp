// Source positions from line-number symbols, and the source-line printer.
#include "commands/control/source_view.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "asm68k/asm_commands.h"
#include "commands/control/source_files.h"
#include "platform/files.h"
#include "shell/console.h"
#include "symbols/symbol_entry.h"
#include "symbols/symbol_match.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"

SourceViewSettings source_view_settings;

namespace {

// Screen attributes of a shown source line.
constexpr int COLOUR_SOURCE = 32;
constexpr int COLOUR_NORMAL = 0;

// The line number of a line symbol's name ("#" and decimal digits); 0 when
// the name is no line symbol.
uint32_t line_number_of(const char* name) {
  if (name[0] != '#' || !name[1]) return 0;
  uint64_t line = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    line = line * 10 + static_cast<uint64_t>(*p - '0');
    if (line > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(line);
}

// The position a line symbol gives: its module is the file, its name the
// line (less `line_offset`).
bool position_from(const ModuleEntry* module, const char* name, uint32_t line_offset,
                   SourcePosition& position) {
  if (!module || !module->name) return false;
  const uint32_t line = line_number_of(name);
  if (line <= line_offset) return false;
  if (std::strcmp(module->name, NO_MODULE_NAME) == 0) return false;
  std::snprintf(position.file.data(), position.file.size(), "%s", module->name);
  position.line = line - line_offset;
  return true;
}

bool position_of_entry(const SymbolEntry* entry, SourcePosition& position) {
  return entry && position_from(entry->module, entry->name_text, 0, position);
}

// The bus function code a space code stands for when matching a line
// symbol's own space (0 accepts any).
bool space_accepts(const SymbolEntry& entry, uint8_t space) {
  if (space == 0 || space > 7) return true;
  return function_code_matches(entry, space) != 0;
}

bool exact_line_symbol(uint8_t space, uint32_t address, SourcePosition& position) {
  for (SymbolEntry* e = find_symbol_at(address); e && e->start_address == address; e = next_symbol()) {
    if (e->name_text[0] == '#' && space_accepts(*e, space)) return position_of_entry(e, position);
  }
  return false;
}

// The last part of a name: after its last "/" or "\".
const char* last_part(const char* name) {
  const char* part = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') part = p + 1;
  return part;
}

int16_t show_lines(SourceFile* file, const char* name, uint32_t first, uint32_t last) {
  std::array<char, SOURCE_LINE_BUFFER> line{};
  const bool colour = source_view_settings.colour;
  for (uint32_t number = first; number <= last && source_file_line(file, number, line); ++number) {
    if (colour) set_colour(COLOUR_SOURCE);
    std::string text = name;
    text += " #";
    text += std::to_string(number);
    text += " : ";
    text += line.data();
    text += '\n';
    if (!put_text(text.c_str())) return 0;
    if (number == UINT32_MAX) break;
  }
  return 1;
}

}  // namespace

bool source_line_recorded(uint8_t function_code, uint32_t address, SourcePosition& position) {
  return exact_line_symbol(function_code, address, position);
}

bool source_position_at(uint8_t space, uint32_t address, SourcePosition& position) {
  if (exact_line_symbol(space, address, position)) return true;
  // Part of the line before the next line symbol of the same file, unless
  // the code belongs to the last line of its file: then the line symbol
  // below the address is the line itself.
  const ModuleEntry* next_module = nullptr;
  std::array<char, SYMBOL_NAME_MAX + 1> next_name{};
  for (SymbolEntry* e = find_symbol_from(address); e; e = next_symbol()) {
    if (e->name_text[0] == '#') {
      next_module = e->module;
      std::snprintf(next_name.data(), next_name.size(), "%s", e->name_text);
      break;
    }
  }
  if (!next_module) return false;
  const SymbolEntry* below = find_symbol_below(address);
  if (!below) return false;
  if (below->module == next_module) return position_from(next_module, next_name.data(), 1, position);
  if (below->name_text[0] == '#') return position_of_entry(below, position);
  return false;
}

bool source_position_of(const char* name, SourcePosition& position) {
  if (!name || !*name) return false;
  return position_of_entry(find_symbol(name), position);
}

bool source_path_name(const char* file, std::array<char, SOURCE_PATH_NAME_MAX>& path_name) {
  std::string name = host_path(file);
  std::string path = host_path(source_view_settings.path.data());
  std::string full;
  if (!name.empty() && name[0] == '/') {
    full = name;
  } else if (path.empty()) {
    full = name;
  } else {
    full = path;
    if (full.back() != '/') full += '/';
    full += name;
  }
  const char* extension = source_view_settings.extension.data();
  if (!std::strchr(last_part(file), '.') && extension[0]) {
    full += '.';
    full += extension;
  }
  if (full.size() >= path_name.size()) return false;
  std::snprintf(path_name.data(), path_name.size(), "%s", full.c_str());
  return true;
}

int16_t show_source_lines(const char* file, uint32_t first, uint32_t last) {
  if (!file || !file[0]) return 1;
  std::array<char, SOURCE_PATH_NAME_MAX> path_name{};
  if (!source_path_name(file, path_name)) return 1;
  SourceFile* source = source_file(path_name.data());
  if (!source) return 1;
  const int16_t result = show_lines(source, file, first == 0 ? 1 : first, last);
  if (source_view_settings.colour) set_colour(COLOUR_NORMAL);
  return result;
}

int16_t show_source_position(const SourcePosition& position) {
  return show_source_lines(position.file.data(), position.line, position.line);
}

int16_t show_source_line(const char* name) {
  SourcePosition position;
  if (!source_position_of(name, position)) return 1;
  return show_source_position(position);
}

int16_t show_listing_source_line(const char* display_name) {
  if (!display_name || !std::strchr(display_name, '.')) return 1;
  return show_source_line(display_name);
}

void reset_source_view() {
  source_view_settings = SourceViewSettings{};
  forget_source_files();
}
