// The stub table, the placement test, and putting the stub opcodes into
// target memory and taking them out again.
#include "commands/control/stub_table.h"

#include <cstring>

#include "shell/errors.h"
#include "target/board.h"
#include "target/target_access.h"

std::array<StubEntry, STUB_COUNT> stub_table;

namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;

// Set while this file makes its own memory accesses, so that the access
// layer does not ask it to take the stubs out around them.
bool accessing = false;

struct OwnAccess {
  bool was = accessing;
  OwnAccess() { accessing = true; }
  ~OwnAccess() { accessing = was; }
};

bool read_word(const StubEntry& e, uint16_t& word) {
  return read_memory(e.space, e.address, 1, 2, &word, false) == 1;
}

bool write_word(const StubEntry& e, uint16_t word) {
  return write_memory(e.space, e.address, 1, 2, &word, true, false) == 1;
}

// The opcode over the stub's word, the word saved first. False (with the
// error formatted) when the word could not be read, or the opcode not
// written; a stub whose word was read counts as in memory either way, so
// that the word goes back after the run. A stub still in memory (its word
// could not be written back) keeps the word it saved.
bool plant(StubEntry& e) {
  if (!e.planted) {
    uint16_t word = 0;
    if (!read_word(e, word)) return false;
    e.saved_word = word;
    e.planted = true;
  }
  return write_word(e, STUB_OPCODE);
}

// True when the stub's word lies within `bytes` bytes from `address`.
bool touches(const StubEntry& e, uint32_t address, uint32_t bytes) {
  uint32_t ahead = (e.address - address) & ADDRESS_MASK;   // stub word starts inside the access
  uint32_t behind = (address - e.address) & ADDRESS_MASK;  // the access starts inside the stub word
  return ahead < bytes || behind < 2;
}

bool is_on(const StubEntry& e) { return e.state == STUB_ON; }
// The opcode goes into memory for an ON stub and for a gdb breakpoint.
bool is_wanted(const StubEntry& e) { return is_on(e) || e.gdb_break; }
bool is_unused(const StubEntry& e) { return e.state == STUB_FREE && !e.gdb_break; }

StubEntry* find_gdb_break(uint32_t address) {
  address &= ADDRESS_MASK;
  for (StubEntry& e : stub_table) {
    if (e.gdb_break && e.address == address) return &e;
  }
  return nullptr;
}

StubEntry* first_unused() {
  for (StubEntry& e : stub_table) {
    if (is_unused(e)) return &e;
  }
  return nullptr;
}

bool fail(int16_t code) {
  format_error(code);
  return false;
}

}  // namespace

bool copy_stub_text(StubText& to, const char* text) {
  size_t n = std::strlen(text);
  if (n >= to.size()) return false;
  std::memcpy(to.data(), text, n + 1);
  return true;
}

bool stub_placement_test(uint32_t address, uint8_t space) {
  OwnAccess own;
  StubEntry probe;
  probe.address = address & ADDRESS_MASK;
  probe.space = space;
  uint16_t word = 0;
  if (!read_word(probe, word) || !write_word(probe, STUB_OPCODE) || !write_word(probe, word)) {
    return fail(ERR_STUB_PLACE);
  }
  return true;
}

StubEntry* find_stub(uint32_t address, uint8_t space) {
  address &= ADDRESS_MASK;
  for (StubEntry& e : stub_table) {
    if (e.state != STUB_FREE && e.address == address && e.space == space) return &e;
  }
  return nullptr;
}

bool define_stub(uint32_t address, uint8_t space, const char* command) {
  StubEntry* entry = find_stub(address, space);
  if (!entry) {
    // A gdb breakpoint at the same place takes the stub into its entry.
    StubEntry* shared = find_gdb_break(address);
    entry = shared && shared->space == space ? shared : first_unused();
    if (!entry) return fail(ERR_NO_STUB_MEMORY);
  }
  StubText text{};
  if (!copy_stub_text(text, command)) return fail(ERR_NO_MEMORY);
  if (is_unused(*entry)) {
    *entry = StubEntry{};
    entry->address = address & ADDRESS_MASK;
    entry->space = space;
  }
  entry->command = text;
  entry->state = STUB_ON;
  return true;
}

void free_stub(StubEntry& entry) {
  if (!entry.gdb_break) {
    entry = StubEntry{};
    return;
  }
  entry.state = STUB_FREE;  // the gdb breakpoint keeps the entry
  entry.command = StubText{};
}

int defined_stub_count() {
  int n = 0;
  for (const StubEntry& e : stub_table) n += e.state != STUB_FREE;
  return n;
}

bool stubs_install() {
  // Opcodes still in memory from a run whose stop was not handled yet go
  // out first, so that no opcode is ever saved as a user's word.
  stubs_remove();
  for (const StubEntry& e : stub_table) {
    if (is_wanted(e) && !stub_placement_test(e.address, e.space)) return false;
  }
  set_stub_mode(STUB_MODE_OFF);
  bool any_on = false;
  for (const StubEntry& e : stub_table) any_on = any_on || is_wanted(e);
  if (!any_on) return true;
  set_stub_mode(cpu_is_68010 ? STUB_MODE_68010 : STUB_MODE_68000);
  OwnAccess own;
  for (StubEntry& e : stub_table) {
    if (is_wanted(e) && !plant(e)) report_error(0);
  }
  return true;
}

void stubs_remove() {
  OwnAccess own;
  for (StubEntry& e : stub_table) {
    if (!e.planted) continue;
    if (write_word(e, e.saved_word)) {
      e.planted = false;
    } else {
      report_error(0);
    }
  }
}

bool stubs_in_memory() {
  for (const StubEntry& e : stub_table) {
    if (e.planted) return true;
  }
  return false;
}

bool stub_command_at(uint32_t address, std::string& command) {
  address &= ADDRESS_MASK;
  if (find_gdb_break(address)) return false;  // the gdb server's stop: no command, nothing skipped
  const StubEntry* found = nullptr;
  bool space_known = false;
  uint8_t stop_space = 0;
  for (const StubEntry& e : stub_table) {
    if (!is_on(e) || e.address != address) continue;
    if (!found) {
      found = &e;
      continue;
    }
    // A second stub at this address, in another space: the one the program
    // was running in decides.
    if (!space_known) {
      stop_space = supervisor_mode() ? SPACE_SP : SPACE_UP;
      space_known = true;
    }
    if (found->space != stop_space && e.space == stop_space) found = &e;
  }
  if (!found) return false;
  command = found->command.data();
  return true;
}

bool stubs_take_out(uint32_t address, uint32_t bytes) {
  if (accessing) return false;
  OwnAccess own;
  bool any = false;
  for (StubEntry& e : stub_table) {
    if (!e.planted || !touches(e, address & ADDRESS_MASK, bytes)) continue;
    if (write_word(e, e.saved_word)) {
      e.planted = false;
      e.taken_out = true;
      any = true;
    }
  }
  return any;
}

void stubs_put_back() {
  OwnAccess own;
  for (StubEntry& e : stub_table) {
    if (!e.taken_out) continue;
    e.taken_out = false;
    plant(e);
  }
}

bool gdb_break_set(uint32_t address) {
  address &= ADDRESS_MASK;
  if (find_gdb_break(address)) return true;
  if (stubs_in_memory()) stubs_remove();  // a stop not handled yet: no opcode is saved as a user's word
  StubEntry* entry = nullptr;
  for (StubEntry& e : stub_table) {
    if (e.state != STUB_FREE && e.address == address) {
      entry = &e;  // a stub there already: the breakpoint shares its entry
      break;
    }
  }
  uint8_t space = entry ? entry->space : resolve_space(SPACE_P);
  if (!stub_placement_test(address, space)) return false;
  if (!entry) {
    entry = first_unused();
    if (!entry) return fail(ERR_NO_STUB_MEMORY);
    *entry = StubEntry{};
    entry->address = address;
    entry->space = space;
  }
  entry->gdb_break = true;
  return true;
}

void gdb_break_clear(uint32_t address) {
  StubEntry* e = find_gdb_break(address);
  if (!e) return;
  if (e->planted) {
    // Still in memory (a stop not handled yet): the user's word goes back
    // first; when it cannot, the entry stays as it is for the next removal.
    OwnAccess own;
    if (!write_word(*e, e->saved_word)) return;
    e->planted = false;
  }
  e->gdb_break = false;
  if (e->state == STUB_FREE) *e = StubEntry{};
}

bool gdb_break_at(uint32_t address) { return find_gdb_break(address) != nullptr; }

void gdb_breaks_clear() {
  for (StubEntry& e : stub_table) {
    if (e.gdb_break) gdb_break_clear(e.address);
  }
}

int gdb_break_count() {
  int n = 0;
  for (const StubEntry& e : stub_table) n += e.gdb_break;
  return n;
}

void reset_stub_table() {
  stub_table.fill(StubEntry{});
  accessing = false;
}
