// Module lines ("$$name") and symbol lines (a blank, then pairs of a name
// and a hexadecimal value) of symbol files and object files. The reader
// keeps the current module prefix and hands each full name ("module.name")
// to a SymbolSink; LOAD connects the sink to the symbol table.
#pragma once
#include <cstdint>
#include <string>

// Enters one symbol. Returns 1, or 0 with a target error formatted.
using SymbolSink = int16_t (*)(void* context, const char* full_name, uint32_t value);

struct SymbolLineReader {
  // The last module line's name and "."; empty at the start of each LOAD.
  std::string prefix;
  SymbolSink sink = nullptr;
  void* context = nullptr;
};

// The module every symbol read before any module line belongs to.
constexpr const char* DEFAULT_MODULE_PREFIX = "$$.";

// Letters, digits, "#", "$", "." and "_".
bool is_symbol_name_char(char c);

// A line beginning with "$". "$$", optional blanks and tabs, then the module
// name: the prefix becomes the name and "." (or empty when no name follows).
// A line with a single "$" changes nothing. Always returns 1.
int16_t read_module_line(SymbolLineReader& reader, const char* line);

// A line beginning with a blank: every name and value pair of it goes to the
// sink. A name without a value ends the line quietly. Returns 1, or 0 when
// the sink failed (its error stays pending; the pairs before it were entered).
int16_t read_symbol_line(SymbolLineReader& reader, const char* line);

// The sink of LOAD: enter_loaded_symbol of the symbol table.
int16_t enter_symbol_into_table(void* context, const char* full_name, uint32_t value);
