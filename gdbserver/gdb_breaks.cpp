/*
 * Carries out the client's requests to insert and remove breaks. Both parse into a BreakRequest,
 * refuse while the program runs, then split by kind: software breaks go to the stub table, the
 * others through the event hooks, with a slot in event_breaks for each one made. That table later
 * ties an event stop to its break and tells the cleanup which events to delete. Kind, address and
 * length together identify an entry.
 */
#include "gdbserver/gdb_breaks.h"

#include <array>

#include "commands/control/stub_table.h"
#include "gdbserver/gdb_errors.h"
#include "gdbserver/packets.h"
#include "shell/errors.h"
#include "target/board.h"

GdbEventHooks gdb_event_hooks;

namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;

std::array<GdbEventBreak, GDB_EVENT_BREAKS_MAX> event_breaks;

struct BreakRequest {
  GdbBreakKind kind = GDB_BREAK_SOFTWARE;
  uint32_t address = 0;
  uint32_t length = 0;
};

// "type,address,kind", optionally followed by ";" and conditions, which are
// not asked for (qSupported names no ConditionalBreakpoints) and ignored.
bool parse_request(std::string_view args, BreakRequest& request) {
  uint32_t type = 0;
  // The type is unsigned, so this one bound keeps the cast to GdbBreakKind below within 0 to 4.
  if (!hex_take_number(args, type) || type > GDB_WATCH_ACCESS || !take_char(args, ',')) return false;
  if (!take_address_length(args, request.address, request.length)) return false;
  if (!args.empty() && args.front() != ';') return false;
  request.kind = static_cast<GdbBreakKind>(type);
  request.address &= ADDRESS_MASK;
  return true;
}

GdbEventBreak* find_event_break(const BreakRequest& r) {
  for (GdbEventBreak& b : event_breaks) {
    if (b.used && b.kind == r.kind && b.address == r.address && b.length == r.length) return &b;
  }
  return nullptr;
}

GdbEventBreak* free_event_break() {
  for (GdbEventBreak& b : event_breaks) {
    if (!b.used) return &b;
  }
  return nullptr;
}

void insert_event_break(const BreakRequest& r, std::string& reply) {
  if (!gdb_event_hooks.add_break || !gdb_event_hooks.remove_break) {
    reply.clear();  // not supported: the client does without
    return;
  }
  // A repeated request is answered OK without taking a second slot or channel.
  if (find_event_break(r)) {
    reply = "OK";
    return;
  }
  GdbEventBreak* slot = free_event_break();
  if (!slot) return error_reply(reply, -ERR_EVENT_LIMIT);
  // The slot is filled only after the hook succeeds, so a failure leaves the table as it was.
  if (!gdb_event_hooks.add_break(r.kind, r.address, r.length)) return pending_error_reply(reply);
  *slot = GdbEventBreak{true, r.kind, r.address, r.length};
  reply = "OK";
}

void release(GdbEventBreak& b) {
  // The hook needs the values that made the event, so it runs before the slot is cleared.
  if (gdb_event_hooks.remove_break) gdb_event_hooks.remove_break(b.kind, b.address, b.length);
  b = GdbEventBreak{};
}

bool is_watch(GdbBreakKind kind) { return kind != GDB_BREAK_HARDWARE; }

// The bytes of the cycle: the board has no A0 line, so the cycle's word.
bool touches(const GdbEventBreak& b, uint32_t cycle_address) {
  // A one-byte watch at 0x1001 is touched by a cycle at 0x1000, whose word spans 0x1000 and
  // 0x1001, but not by one at 0x1002. A length of 0 counts as one byte.
  uint32_t word = cycle_address & ADDRESS_MASK & ~1u;
  uint32_t length = b.length == 0 ? 1 : b.length;
  return word < b.address + length && b.address < word + 2;
}

}  // namespace

void gdb_insert_break(std::string_view args, std::string& reply) {
  BreakRequest r;
  if (!parse_request(args, r)) return error_reply(reply, GDB_E_REQUEST);
  if (is_running()) {
    format_error(ERR_RUNNING);
    return pending_error_reply(reply);
  }
  if (r.kind != GDB_BREAK_SOFTWARE) return insert_event_break(r, reply);
  if (!gdb_break_set(r.address)) return pending_error_reply(reply);
  reply = "OK";
}

void gdb_remove_break(std::string_view args, std::string& reply) {
  BreakRequest r;
  if (!parse_request(args, r)) return error_reply(reply, GDB_E_REQUEST);
  if (is_running()) {
    format_error(ERR_RUNNING);
    return pending_error_reply(reply);
  }
  if (r.kind == GDB_BREAK_SOFTWARE) {
    gdb_break_clear(r.address);
  } else if (!gdb_event_hooks.add_break || !gdb_event_hooks.remove_break) {
    reply.clear();
    // An unsupported type gets the empty reply; a supported break that is not in the table still
    // gets OK.
    return;
  } else if (GdbEventBreak* b = find_event_break(r)) {
    release(*b);
  }
  reply = "OK";
}

bool gdb_event_break_hit(uint32_t event_address, uint32_t pc, GdbEventBreak& hit) {
  // Watchpoints are tried first, so when a hardware breakpoint at the PC matches as well, the
  // watchpoint is reported.
  for (const GdbEventBreak& b : event_breaks) {
    if (b.used && is_watch(b.kind) && touches(b, event_address)) {
      hit = b;
      return true;
    }
  }
  for (const GdbEventBreak& b : event_breaks) {
    if (b.used && !is_watch(b.kind) && b.address == (pc & ADDRESS_MASK)) {
      hit = b;
      return true;
    }
  }
  return false;
}

void gdb_remove_all_breaks() {
  gdb_breaks_clear();
  for (GdbEventBreak& b : event_breaks) {
    if (b.used) release(b);
  }
}

int gdb_event_break_count() {
  int n = 0;
  for (const GdbEventBreak& b : event_breaks) n += b.used;
  return n;
}
