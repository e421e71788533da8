// Selections of events by name, address and range.
#include "events/event_select.h"

#include <algorithm>

#include "shell/errors.h"
#include "shell/qualifiers.h"
#include "shell/tokenizer.h"
#include "shell/values.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"

// The ids are filter bits, so read_use_filter can OR them into one mask: /BREAK with /TRIGGER
// gives 0x01 | 0x08 = 0x09.
const KeywordEntry use_filter_qualifiers[] = {{"BREAK", 1, FILTER_BREAK},
                                              {"HISTORY", 1, FILTER_HISTORY},
                                              {"PERFORMANCE", 1, FILTER_PERFORMANCE},
                                              {"TRIGGER", 1, FILTER_TRIGGER},
                                              {"SEQUENTIAL", 1, FILTER_SEQUENTIAL},
                                              {nullptr, 0, 0}};

namespace {

// Where a range starts or ends: an event of that name, or an address.
struct RangeEnd {
  // Null when the end was given as an address; `page` means something only beside an entry.
  SymbolEntry* entry = nullptr;
  uint16_t page = 0;
  uint32_t address = 0;  // the entry's start, or the address itself
};

// The symbol table is asked first, so a word that is both an event name and a readable address is
// taken as the name.
int16_t resolve_end(const char* word, RangeEnd& end) {
  if (SymbolEntry* e = find_symbol(word)) {
    end.entry = e;
    end.page = e->page;
    end.address = e->start_address;
    return 1;
  }
  uint8_t space = 0;
  return parse_address(word, end.address, space);
}

// The first event of a range: the named one, or the first at or after the
// address.
SymbolEntry* first_of(const RangeEnd& first) {
  // The walks go on with next_symbol from the current entry, and resolving the other end may have
  // moved it. Selecting the first event again puts the walk back at its start.
  if (first.entry) return select_symbol(first.entry, first.page);
  return find_symbol_from(first.address);
}

int16_t select_count(const char* first_word, const char* count_word, EventList& found) {
  if (has_wildcard(first_word)) return format_error(ERR_WILDCARD);
  uint32_t count = 0;
  // The +1 steps over the "+" that select_events used to recognise this form. If the table ends
  // before the count is reached, the shorter list is still a success.
  if (!parse_decimal(count_word + 1, count)) return 0;
  if (count == 0) return format_error(ERR_NO_PARAMETER, count_word);
  RangeEnd first;
  if (!resolve_end(first_word, first)) return 0;
  for (SymbolEntry* e = first_of(first); e && count > 0; e = next_symbol(), --count)
    found.push_back(handle_of(e));
  return 1;
}

// With both ends named at one address, the names must come in that order.
bool in_order(const RangeEnd& first, const RangeEnd& last) {
  // Walks the events that share the first one's address until `last` turns up; the same name at
  // both ends matches at once. The walk moves the current entry, so select_between must call
  // first_of afterwards.
  for (SymbolEntry* e = select_symbol(first.entry, first.page); e && e->start_address == first.address;
       e = next_symbol())
    if (e == last.entry) return true;
  return false;
}

int16_t select_between(const char* first_word, const char* last_word, EventList& found) {
  if (has_wildcard(first_word) || has_wildcard(last_word)) return format_error(ERR_WILDCARD);
  RangeEnd first, last;
  if (!resolve_end(first_word, first) || !resolve_end(last_word, last)) return 0;
  if (last.address < first.address) return format_error(ERR_GREATER, first_word, last_word);
  if (first.entry && last.entry && first.address == last.address && !in_order(first, last))
    return format_error(ERR_GREATER, first_word, last_word);
  // An address as last end takes in all events starting exactly there. A named last end stops at
  // that event, even when others follow at the same address.
  for (SymbolEntry* e = first_of(first); e && e->start_address <= last.address; e = next_symbol()) {
    found.push_back(handle_of(e));
    if (e == last.entry) break;
  }
  return 1;
}

// Names win over addresses. A word that names nothing and does not begin with a digit is an empty
// selection, not an error; select_events turns that into one when `strict` is set.
int16_t select_name(const char* word, EventList& found) {
  found = events_named(word);
  if (!found.empty() || !is_digit(word[0])) return 1;
  uint32_t address = 0;
  uint8_t space = 0;
  if (!parse_address(word, address, space)) return 0;
  found = events_at(address);
  return 1;
}

}  // namespace

SymbolEntry* event_of(const EventHandle& handle) { return select_symbol(handle.entry, handle.page); }

EventHandle handle_of(SymbolEntry* entry) { return EventHandle{entry, entry ? entry->page : uint16_t{0}}; }

EventList events_named(const char* pattern) {
  EventList found;
  // The search position belongs to the symbol table, so no other lookup may come between
  // find_symbol and find_next_symbol. Collecting handles first lets callers do their own lookups
  // while they go through the list.
  for (SymbolEntry* e = find_symbol(pattern); e; e = find_next_symbol()) found.push_back(handle_of(e));
  return found;
}

EventList events_at(uint32_t address) {
  EventList found;
  // The address test ends the walk at the first event that starts elsewhere.
  for (SymbolEntry* e = find_symbol_at(address); e && e->start_address == address; e = next_symbol())
    found.push_back(handle_of(e));
  return found;
}

// The first character of the second word alone decides between a count and a last event. The
// selectors check their words before they add anything, so `found` is empty whenever 0 is
// returned.
int16_t select_events(int16_t count, char* const* words, bool strict, EventList& found) {
  found.clear();
  int16_t ok = 1;
  if (count == 0)
    found = events_named("*");
  else if (count == 1)
    ok = select_name(words[0], found);
  else if (words[1][0] == '+')
    ok = select_count(words[0], words[1], found);
  else
    ok = select_between(words[0], words[1], found);
  if (!ok) return 0;
  if (strict && found.empty()) return format_error(ERR_NO_EVENT);
  return 1;
}

int16_t read_use_filter(int16_t count, char** words, uint8_t& filter, int16_t& next) {
  QualifierIds ids;
  next = read_qualifiers(count, words, 1, use_filter_qualifiers, ids);
  if (next == 0) return 0;
  filter = 0;
  for (int i = 0; i < ids.count; ++i) filter = static_cast<uint8_t>(filter | ids.ids[i]);
  return 1;
}

// One matching use is enough: filter 0x09 passes an event with only a break as well as one with
// only a trigger.
bool passes_filter(const SymbolEntry& e, uint8_t filter) {
  if (filter == 0) return true;
  return ((filter & FILTER_BREAK) && e.break_use) || ((filter & FILTER_HISTORY) && e.history) ||
         ((filter & FILTER_PERFORMANCE) && e.performance) || ((filter & FILTER_TRIGGER) && e.trigger) ||
         ((filter & FILTER_SEQUENTIAL) && e.sequential);
}

void apply_filter(EventList& events, uint8_t filter) {
  if (filter == 0) return;
  // Each event has to be made current before its fields are read, so the current entry is a
  // different one afterwards. Handles whose page cannot be reached are dropped, but only when a
  // filter is given.
  std::erase_if(events, [filter](const EventHandle& h) {
    const SymbolEntry* e = event_of(h);
    return !e || !passes_filter(*e, filter);
  });
}
