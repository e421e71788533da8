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

bool entry_matches(const SymbolEntry* e) {
  const char* module = e->module ? e->module->name : "";
  if (!wildcard_match(g_symbols.module_pattern.c_str(), module)) return false;
  if (!g_symbols.symbol_pattern_wild) return g_symbols.symbol_pattern == e->name_text;
  return wildcard_match(g_symbols.symbol_pattern.c_str(), e->name_text);
}

// The entries of the kept full name (exact patterns only), in address order.
const std::map<OrderKey, EntryRef>* exact_list() {
  auto it = g_symbols.by_name.find(name_key(g_symbols.module_pattern, g_symbols.symbol_pattern));
  return it == g_symbols.by_name.end() ? nullptr : &it->second;
}

// First match at or after `from` (a linked entry) in address order.
SymbolEntry* match_from(SymbolEntry* from) {
  if (!from) return nullptr;
  if (g_symbols.pattern_exact) {
    const std::map<OrderKey, EntryRef>* list = exact_list();
    if (!list) return nullptr;
    auto pos = list->lower_bound(order_key(from));
    return pos == list->end() ? nullptr : touch_entry(pos->second);
  }
  for (SymbolEntry* e = from; e; e = following_entry(e))
    if (entry_matches(e)) return e;
  return nullptr;
}

// The next match after the current entry (or at it, when it is the untested
// follower of a deleted entry).
SymbolEntry* next_match() {
  if (!g_symbols.have_pattern) return nullptr;
  SymbolEntry* cur = touch_entry(g_symbols.current, g_symbols.current_page);
  if (!cur || cur->sequence == 0) return nullptr;
  return match_from(g_symbols.current_untested ? cur : following_entry(cur));
}

}  // namespace

SymbolEntry* find_symbol(const char* pattern) {
  SymbolNameParts parts = split_symbol_name(pattern ? pattern : "");
  const bool module_wild = has_wildcard(parts.module.c_str());
  const bool symbol_wild = has_wildcard(parts.symbol.c_str());
  // Names were cut when they were stored; cut a plain name the same way so
  // that a long name finds its own entry.
  if (!module_wild) cut_name(parts.module, MODULE_NAME_MAX);
  if (!symbol_wild) cut_name(parts.symbol, SYMBOL_NAME_MAX);
  g_symbols.module_pattern = std::move(parts.module);
  g_symbols.symbol_pattern = std::move(parts.symbol);
  g_symbols.pattern_exact = !module_wild && !symbol_wild;
  g_symbols.symbol_pattern_wild = symbol_wild;
  g_symbols.have_pattern = true;

  if (g_symbols.pattern_exact) {
    const std::map<OrderKey, EntryRef>* list = exact_list();
    return set_current(list && !list->empty() ? touch_entry(list->begin()->second) : nullptr);
  }
  return set_current(match_from(leading_entry()));
}

SymbolEntry* find_next_symbol() { return set_current(next_match()); }

SymbolEntry* delete_symbol_match() {
  const uint16_t old_page = g_symbols.current_page;
  SymbolEntry* old = touch_entry(g_symbols.current, old_page);
  if (!old || old->sequence == 0) return set_current(nullptr);
  g_symbols.current_untested = false;
  SymbolEntry* match = next_match();
  const uint16_t match_page = match ? match->page : 0;
  unlink_entry(old, old_page);
  destroy_entry(old, old_page);
  return set_current(touch_entry(match, match_page));
}

int16_t symbol_value(const char* name, uint32_t* value, uint8_t* space) {
  SymbolEntry* e = find_symbol(name);
  if (!e) return 0;
  *value = e->start_address;
  if (space) *space = e->function_code;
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
  SymbolEntry* e = find_symbol_number(static_cast<uint16_t>(number));
  if (!e) return false;
  text = e->module ? e->module->name : "";
  text += '.';
  text += e->name_text;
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

const char* symbol_name_at(uint32_t address) {
  static std::string text;
  SymbolEntry* e = find_symbol_at(address);
  if (!e) return nullptr;
  text = joined(e, false, std::string::npos);
  return text.c_str();
}

const char* symbol_name_from(uint32_t address) {
  static std::string text;
  SymbolEntry* e = find_symbol_from(address);
  if (!e) return nullptr;
  text = joined(e, false, std::string::npos);
  return text.c_str();
}

const char* line_symbol_at(uint32_t address) {
  static std::string text;
  // The "#" entries form their own index in the same order, so the first
  // of them at this address is found directly.
  auto it = g_symbols.line_symbols.lower_bound(OrderKey{order_place(address), 0});
  if (it == g_symbols.line_symbols.end() || static_cast<uint32_t>(it->first.place) != address) return nullptr;
  SymbolEntry* e = touch_entry(it->second);
  if (!e) return nullptr;
  set_current(e);
  text = joined(e, true, 32);
  return text.c_str();
}

const char* line_symbol_near(uint32_t address) {
  static std::string text;
  // The first "#" entry at or above the address, in address order.
  SymbolEntry* line = nullptr;
  for (auto it = g_symbols.line_symbols.lower_bound(OrderKey{order_place(address), 0});
       it != g_symbols.line_symbols.end(); ++it) {
    if (static_cast<uint32_t>(it->first.place) >= address) {
      line = touch_entry(it->second);
      break;
    }
  }
  if (!line) return nullptr;
  const ModuleEntry* line_module = line->module;
  const uint16_t line_page = line->page;
  SymbolEntry* below = find_symbol_below(address);
  SymbolEntry* chosen = nullptr;
  if (below && below->module == line_module)
    chosen = touch_entry(line, line_page);
  else if (below && below->name_text[0] == '#')
    chosen = below;
  if (!chosen) return nullptr;
  text = joined(chosen, true, 32);
  return text.c_str();
}
