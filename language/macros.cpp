/*
 * Keeps the macros in a list that fixes their order and a map from name to list position that
 * finds them. The two must change together, since each map entry holds an iterator into the list.
 * List iterators survive insertions and the removal of other records, so the map needs no repair.
 */
#include "language/macros.h"

#include <new>

MacroList macro_list;

MacroRecord* find_macro(const std::string& name) {
  auto it = macro_list.by_name.find(name);
  return it == macro_list.by_name.end() ? nullptr : &*it->second;
}

MacroRecord* make_macro(const std::string& name) {
  if (MacroRecord* m = find_macro(name)) {
    m->body.clear();
    return m;
  }
  if (macro_list.records.size() >= MACRO_COUNT_MAX) {
    macro_list.table_usable = false;
    return nullptr;
  }
  try {
    macro_list.records.push_front(MacroRecord{name, std::string()});
    macro_list.by_name[name] = macro_list.records.begin();
  } catch (const std::bad_alloc&) {
    // If the map insertion threw, the new record is already at the front and must go; if
    // push_front itself threw, the front holds another name and stays.
    if (!macro_list.records.empty() && macro_list.records.front().name == name)
      macro_list.records.pop_front();
    macro_list.table_usable = false;
    return nullptr;
  }
  return &macro_list.records.front();
}

bool delete_macro(const std::string& name) {
  auto it = macro_list.by_name.find(name);
  if (it == macro_list.by_name.end()) return false;
  // The list record goes first because its iterator is read from the map entry.
  macro_list.records.erase(it->second);
  macro_list.by_name.erase(it);
  macro_list.table_usable = true;  // there is room again
  return true;
}

size_t macro_count() { return macro_list.records.size(); }

bool ends_macro_body(const std::string& line) {
  for (char c : line) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0x1A) return false;
  }
  return true;
}

// The 2 stands for the line's CR and the terminator: with 4990 bytes stored, a line of 8
// characters fits and one of 9 does not.
bool fits_macro_body(size_t body_size, size_t length) { return body_size + length + 2 <= MACRO_BODY_MAX; }

void reset_macros() { macro_list = MacroList{}; }
