/*
 * Keeps the live entries packed in slots 0 to count - 1 of one global table. Editing finds an
 * entry by its exact pattern text, while a break matches patterns as wildcards from the highest
 * slot down.
 */
#include "commands/control/onbreak_table.h"

#include <cstring>

#include "shell/errors.h"
#include "symbols/symbol_names.h"

OnbreakTable onbreak_table;

namespace {

// Only formats the message; the command prints it later with report_error(0).
bool fail(int16_t code) {
  format_error(code);
  return false;
}

}  // namespace

OnbreakEntry* find_onbreak(const char* name) {
  for (int i = 0; i < onbreak_table.count; ++i) {
    OnbreakEntry& e = onbreak_table.entry[static_cast<size_t>(i)];
    if (std::strcmp(e.pattern.data(), name) == 0) return &e;
  }
  return nullptr;
}

bool define_onbreak(const char* name, const char* command) {
  OnbreakEntry* entry = find_onbreak(name);
  StubText text{};
  if (!copy_stub_text(text, command)) return fail(ERR_NO_MEMORY);
  if (entry) {
    // A redefined entry keeps its slot, and so its rank among overlapping patterns.
    entry->command = text;
    entry->state = ONBREAK_ON;
    return true;
  }
  if (onbreak_table.count >= ONBREAK_COUNT) return fail(ERR_ONBREAK_LIMIT);
  OnbreakEntry fresh;
  if (!copy_stub_text(fresh.pattern, name)) return fail(ERR_NO_MEMORY);
  fresh.command = text;
  fresh.state = ONBREAK_ON;
  onbreak_table.entry[static_cast<size_t>(onbreak_table.count++)] = fresh;
  return true;
}

void delete_onbreak(OnbreakEntry& entry) {
  // The entry must lie inside the table itself, since its index comes from pointer subtraction.
  size_t at = static_cast<size_t>(&entry - onbreak_table.entry.data());
  size_t count = static_cast<size_t>(onbreak_table.count);
  // With count 4 and at 1, slots 2 and 3 move to 1 and 2, then slot 3 is blanked.
  for (size_t i = at; i + 1 < count; ++i) onbreak_table.entry[i] = onbreak_table.entry[i + 1];
  onbreak_table.entry[count - 1] = OnbreakEntry{};
  --onbreak_table.count;
}

void clear_onbreak_table() { onbreak_table = OnbreakTable{}; }

bool onbreak_command_for(const std::string& event_name, std::string& command) {
  for (int i = onbreak_table.count - 1; i >= 0; --i) {
    const OnbreakEntry& e = onbreak_table.entry[static_cast<size_t>(i)];
    if (e.state == ONBREAK_ON && wildcard_match(e.pattern.data(), event_name.c_str())) {
      command = e.command.data();
      return true;
    }
  }
  return false;
}
