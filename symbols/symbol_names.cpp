// Name splitting, wildcard search and the display forms of names.
#include "symbols/symbol_names.h"

#include <cctype>
#include <cstring>

#include "shell/errors.h"
#include "symbols/symbol_table.h"
#include "symbols/symbol_table_state.h"

SymbolNameParts split_symbol_name(const char* name) {
  SymbolNameParts parts;
  if (std::strcmp(name, "*") == 0) {
    parts.module = "*";
    parts.symbol = "*";
    return parts;
  }
  const char* dot = std::strchr(name, '.');
  if (!dot || dot == name) {
    parts.module = g_symbols.default_module;
    parts.symbol = name;
  } else {
    parts.module.assign(name, dot);
    parts.symbol = dot + 1;
  }
  return parts;
}

bool has_wildcard(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

bool wildcard_match(const char* pattern, const char* text) {
  // Greedy match that backtracks only to the last "*": linear in practice
  // and never recursive, whatever the pattern.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*text) {
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == '?' || *pattern == *text) {
      ++pattern;
      ++text;
    } else if (star) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

namespace {

bool module_matches(ModuleEntry* m) {
  if (m->tested_search != g_symbols.search_number) {
    m->search_match = wildcard_match(g_symbols.module_pattern.c_str(), m->name);
    m->tested_search = g_symbols.search_number;
  }
  return m->search_match;
}

bool symbol_matches(const char* name) {
  if (!g_symbols.symbol_pattern_wild) return g_symbols.symbol_pattern == name;
  return wildcard_match(g_symbols.symbol_pattern.c_str(), name);
}

// The first entry of the kept full name (exact patterns) at or after the
// linked entry `from` in address order (from 0: the first of all).
uint32_t exact_match_from(uint32_t from) {
  const ModuleEntry* m = find_module(g_symbols.module_pattern);
  return m ? name_index_first(m, g_symbols.symbol_pattern, from) : 0;
}

// Entries this far ahead of a walk through host memory are fetched early.
constexpr int PREFETCH_AHEAD = 8;

// The first wildcard match at or after `p` in address order; `at` gets its
// position. Names and modules come from the indexes, so entries that do not
// match are never mapped in. With `reach`, a match whose page cannot be
// mapped counts as missing and the search goes on.
uint32_t wildcard_match_from(AddressPosition p, bool reach, AddressPosition* at) {
  const bool host = g_symbols.host_store;
  while (p.leaf) {
    const AddressLeaf* leaf = p.leaf;
    for (int i = p.index; i < leaf->count; ++i) {
      if (host && i + PREFETCH_AHEAD < leaf->count) {
        const SymbolEntry* ahead = host_entry(address_item_of(leaf->item[i + PREFETCH_AHEAD]));
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead->name_text);
      }
      const uint32_t id = address_item_of(leaf->item[i]);
      if (!module_matches(module_of(id)) || !symbol_matches(name_of(id))) continue;
      if (reach && !touch(id)) continue;
      *at = AddressPosition{p.leaf, static_cast<uint16_t>(i)};
      return id;
    }
    p = leaf->next ? AddressPosition{leaf->next, 0} : AddressPosition{};
  }
  return 0;
}

// Keeps the patterns of `pattern` and finds the first match, as
// find_symbol does; with `reach` only an entry whose page can be mapped.
uint32_t first_match(const char* pattern, bool reach, AddressPosition* at) {
  std::string_view module, symbol;
  split_name_view(pattern ? pattern : "", &module, &symbol);
  const bool module_wild = module.find_first_of("*?") != std::string_view::npos;
  const bool symbol_wild = symbol.find_first_of("*?") != std::string_view::npos;
  // Names were cut when they were stored; cut a plain name the same way so
  // that a long name finds its own entry.
  if (!module_wild) module = cut_view(module, MODULE_NAME_MAX);
  if (!symbol_wild) symbol = cut_view(symbol, SYMBOL_NAME_MAX);
  g_symbols.module_pattern.assign(module);
  g_symbols.symbol_pattern.assign(symbol);
  g_symbols.pattern_exact = !module_wild && !symbol_wild;
  g_symbols.symbol_pattern_wild = symbol_wild;
  g_symbols.have_pattern = true;
  if (++g_symbols.search_number == 0) g_symbols.search_number = 1;

  *at = AddressPosition{};
  if (g_symbols.pattern_exact) {
    const uint32_t id = exact_match_from(0);
    return reach && !touch(id) ? 0 : id;
  }
  return wildcard_match_from(address_first(g_symbols.by_address), reach, at);
}

// The next match after the current entry (or at it, when it is the untested
// follower of a deleted entry).
uint32_t next_match(AddressPosition* at) {
  *at = AddressPosition{};
  if (!g_symbols.have_pattern) return 0;
  const uint32_t cur = g_symbols.current;
  if (!is_linked(cur)) return 0;
  if (g_symbols.pattern_exact) {
    const uint32_t from = g_symbols.current_untested ? cur : following_id(cur);
    if (from == 0) return 0;
    const uint32_t id = exact_match_from(from);
    return touch(id) ? id : 0;
  }
  AddressPosition p = position_of(cur);
  if (!p.leaf) return 0;
  if (!g_symbols.current_untested) p = address_next(p);
  return wildcard_match_from(p, true, at);
}

}  // namespace

SymbolEntry* find_symbol(const char* pattern) {
  AddressPosition at;
  const uint32_t id = first_match(pattern, true, &at);
  return set_current(id, at);
}

SymbolEntry* find_next_symbol() {
  AddressPosition at;
  const uint32_t id = next_match(&at);
  return set_current(id, at);
}

SymbolEntry* delete_symbol_match() {
  const uint32_t old = g_symbols.current;
  if (!touch(old) || !is_linked(old)) return set_current(0);
  g_symbols.current_untested = false;
  AddressPosition at;
  const uint32_t match = next_match(&at);
  unlink_entry(old);
  destroy_entry(old);
  return set_current(match);
}

int16_t symbol_value(const char* name, uint32_t* value, uint8_t* space) {
  // The address comes from the index: an entry outside host memory is only
  // mapped in when its address space is asked for.
  AddressPosition at;
  const uint32_t id = first_match(name, false, &at);
  set_current_untouched(id, at);
  if (id == 0) return 0;
  if (space) {
    const SymbolEntry* e = set_current(id, at);
    if (!e) return 0;
    *space = e->function_code;
  }
  *value = linked_start_of(id);
  return 1;
}

namespace {

// "&" and one to five decimal digits naming a 16-bit entry number.
bool read_entry_number(const char* name, uint16_t* number) {
  if (name[0] != '&' || !name[1]) return false;
  uint32_t n = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9' || p - name > 5) return false;
    n = n * 10 + static_cast<uint32_t>(*p - '0');
  }
  if (n > 0xFFFF) return false;
  *number = static_cast<uint16_t>(n);
  return true;
}

}  // namespace

int16_t symbol_term_value(const char* name, uint32_t* value, uint8_t* space) {
  uint16_t number = 0;
  if (!read_entry_number(name, &number)) return symbol_value(name, value, space);
  SymbolEntry* e = find_symbol_number(number);
  if (!e) return 0;
  *value = e->start_address;
  if (space) *space = e->function_code;
  return 1;
}

bool symbol_text_by_number(uint32_t number, std::string& text) {
  if (number > 0xFFFF) return false;
  // The name comes from the indexes; the entry becomes current untouched.
  const AddressPosition p = position_of_number(static_cast<uint16_t>(number));
  set_current_untouched(id_at(p), p);
  if (!p.leaf) return false;
  text = module_of(id_at(p))->name;
  text += '.';
  text += name_of(id_at(p));
  return true;
}

namespace {

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

int16_t check_symbol_name(const char* name) {
  if (has_wildcard(name)) return format_error(ERR_WILDCARD);
  const char* p = name;
  // Module part (or the whole name): a letter or # $ . _ first, then
  // letters, digits, # $ _ up to an optional ".".
  const char c0 = *p;
  if (!(is_letter(c0) || c0 == '#' || c0 == '$' || c0 == '.' || c0 == '_'))
    return format_error(ERR_SYMBOL_CHARACTER);
  ++p;
  while (*p && *p != '.') {
    const char c = *p;
    if (!(is_letter(c) || is_digit(c) || c == '#' || c == '$' || c == '_'))
      return format_error(ERR_SYMBOL_CHARACTER);
    ++p;
  }
  if (*p == '.') {
    ++p;
    // After the ".": a letter or # $ . _ first, then letters, digits, # $ . _.
    if (*p) {
      const char c1 = *p;
      if (!(is_letter(c1) || c1 == '#' || c1 == '$' || c1 == '.' || c1 == '_'))
        return format_error(ERR_SYMBOL_CHARACTER);
      ++p;
    }
    for (; *p; ++p) {
      const char c = *p;
      if (!(is_letter(c) || is_digit(c) || c == '#' || c == '$' || c == '.' || c == '_'))
        return format_error(ERR_SYMBOL_CHARACTER);
    }
  }
  return 1;
}

namespace {

size_t bounded_length(const char* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

std::string joined(const SymbolEntry* e, bool hide_no_module, size_t max) {
  const char* module = e->module ? e->module->name : "";
  std::string text;
  if (hide_no_module && std::strcmp(module, NO_MODULE_NAME) == 0) {
    text.assign(e->name_text, bounded_length(e->name_text, max));
    return text;
  }
  text.assign(module, bounded_length(module, max));
  text += '.';
  text.append(e->name_text, bounded_length(e->name_text, max));
  return text;
}

}  // namespace

const char* symbol_display_name(const SymbolEntry* entry) {
  static std::string text;
  text = entry ? joined(entry, true, 32) : std::string();
  return text.c_str();
}

const char* symbol_full_name(const SymbolEntry* entry) {
  static std::string text;
  text = entry ? joined(entry, false, 32) : std::string();
  return text.c_str();
}

namespace {

// joined() of an entry known by id, from what the indexes keep of it.
std::string joined_id(uint32_t id, bool hide_no_module, size_t max) {
  const char* module = module_of(id)->name;
  const char* name = name_of(id);
  std::string text;
  if (hide_no_module && std::strcmp(module, NO_MODULE_NAME) == 0) {
    text.assign(name, bounded_length(name, max));
    return text;
  }
  text.assign(module, bounded_length(module, max));
  text += '.';
  text.append(name, bounded_length(name, max));
  return text;
}

}  // namespace

// The lookups below give names, not entries: they answer from the indexes
// and leave the entry where it is (a page of another storage is not mapped
// in), but they make it the current entry as the lookups they stand for do.

const char* symbol_name_at(uint32_t address) {
  static std::string text;
  const AddressPosition p = position_at(address);
  set_current_untouched(id_at(p), p);
  if (!p.leaf) return nullptr;
  text = joined_id(id_at(p), false, std::string::npos);
  return text.c_str();
}

const char* symbol_name_from(uint32_t address) {
  static std::string text;
  const AddressPosition p = position_from(address);
  set_current_untouched(id_at(p), p);
  if (!p.leaf) return nullptr;
  text = joined_id(id_at(p), false, std::string::npos);
  return text.c_str();
}

const char* line_symbol_at(uint32_t address) {
  static std::string text;
  // Line symbols carry a mark in the address order, so the first of them at
  // this address is found among the pairs of the address.
  for (AddressPosition p = address_lower_bound(g_symbols.by_address, address_place(address));
       p.leaf && address_start(p) == address; p = address_next(p)) {
    if (address_item(p) & ADDRESS_ITEM_FLAG) {
      set_current_untouched(id_at(p), p);
      text = joined_id(id_at(p), true, 32);
      return text.c_str();
    }
  }
  return nullptr;
}

const char* line_symbol_near(uint32_t address) {
  static std::string text;
  // The first "#" entry at or above the address, in address order.
  AddressPosition line =
      address_next_flagged(address_lower_bound(g_symbols.by_address, address_place(address)));
  while (line.leaf && address_start(line) < address) line = address_next_flagged(address_next(line));
  if (!line.leaf) return nullptr;
  const AddressPosition below = position_below(address);
  const uint32_t below_id = id_at(below);
  set_current_untouched(below_id, below);
  uint32_t chosen = 0;
  if (below_id && module_of(below_id) == module_of(id_at(line)))
    chosen = id_at(line);
  else if (below_id && name_of(below_id)[0] == '#')
    chosen = below_id;
  if (!chosen) return nullptr;
  text = joined_id(chosen, true, 32);
  return text.c_str();
}
