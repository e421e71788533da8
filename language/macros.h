// The macro list: named bodies of command lines kept in memory, newest
// first (a redefined macro keeps its place). Names are stored in upper
// case; a body is its lines, each ended by a CR, and may be empty.
//
// A running macro reads a copy of its body (shell/levels.h), so a macro
// that is redefined, loaded over or deleted while it runs goes on with the
// lines it started with; the change holds from its next call.
//
// Nothing here prints.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

constexpr size_t MACRO_BODY_MAX = 5000;  // bytes while a body is collected, line ends and terminator included
constexpr size_t MACRO_COUNT_MAX = 1000;  // macros in the table at once
constexpr size_t MACRO_NAME_MAX = 39;     // a call names its macro with one host word

struct MacroRecord {
  std::string name;  // upper case
  std::string body;  // lines ended by CR
};

struct MacroList {
  std::list<MacroRecord> records;  // newest first
  std::unordered_map<std::string, std::list<MacroRecord>::iterator> by_name;
  // 0 once a new macro could not be made (the table is full); every later
  // definition is refused until a load brings in a macro again or a
  // deletion makes room.
  bool table_usable = true;
};
extern MacroList macro_list;

// The macro of that name (upper case), or null.
MacroRecord* find_macro(const std::string& name);
// The macro of that name, made at the front of the list with an empty body
// when there is none. Null, with the table marked unusable, when the table
// is full or memory runs out.
MacroRecord* make_macro(const std::string& name);
// False when there is no such macro.
bool delete_macro(const std::string& name);
size_t macro_count();

// True for a line that ends a body: empty or only blanks and tabs once its
// line end (CR, LF, Ctrl-Z) is removed.
bool ends_macro_body(const std::string& line);
// Whether another line of `length` characters still fits a body of
// `body_size` bytes (its CR and the terminator counted).
bool fits_macro_body(size_t body_size, size_t length);

// Empties the list (tests).
void reset_macros();
