// Target memory and register access: map checks, region splitting, the FOrce
// stop-and-restart and the monitor status codes.
#include "target/target_access.h"

#include <cstring>

#include "shell/errors.h"
#include "target/board.h"
#include "target/memory_map.h"
#include "target/monitor.h"

bool force_setting = false;

namespace {

// One transaction carries fewer than 65536 bytes (the monitor counts data
// bytes in 16 bits); longer requests are cut into pieces of this size.
constexpr uint32_t MAX_TRANSFER_BYTES = 0x8000;

std::string firmware_cache;
bool firmware_cached = false;

bool default_restart() {
  arm_trace();
  clear_break_latches();
  if (!monitor_run()) return false;
  wait_run_ack();
  count_steps(500);
  return true;
}

// Stops a running user program for a FOrce access. The stop pulse takes
// effect at the next instruction boundary; a board that never reports the
// stop is treated as not answering rather than waited for forever.
bool stop_for_access(bool& stopped) {
  stopped = false;
  if (!is_running()) return true;
  stop_pulse();
  for (int i = 0; i < POLL_LIMIT; ++i)
    if (!is_running()) {
      stopped = true;
      return true;
    }
  format_error(ERR_TARGET_FAULT);
  return false;
}

struct Access {
  bool write;
  bool verify;
};

uint32_t transfer(const Access& kind, uint8_t space, uint32_t address, uint32_t unit_count, int unit_size,
                  void* buffer, bool allow_stop) {
  address &= 0xFFFFFF;
  if (unit_size != 1 && (address & 1)) {
    format_error_address(ERR_ILLEGAL_ACCESS, address, space);
    return 0;
  }
  // A unit never wraps round the top of the address space in its middle (a
  // long at FFFFFE would write its second half at 000000): the units before
  // it are made and it is refused as an illegal access. Whole units that
  // follow the top go on at 000000, as the 24-bit bus does.
  const uint32_t room = 0x1000000u - address;
  const bool straddles = static_cast<uint64_t>(unit_count) * static_cast<uint32_t>(unit_size) > room &&
                         room % static_cast<uint32_t>(unit_size) != 0;
  if (straddles) unit_count = room / static_cast<uint32_t>(unit_size);
  bool stopped = false;
  if (is_running()) {
    if (!allow_stop) {
      format_error(ERR_RUNNING);
      return 0;
    }
    if (!stop_for_access(stopped)) return 0;
  }
  const bool stubs_out =
      target_access_hooks.take_out_stubs &&
      target_access_hooks.take_out_stubs(address, unit_count * static_cast<uint32_t>(unit_size));
  uint8_t real_space = resolve_space(space);
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  const uint32_t unit = static_cast<uint32_t>(unit_size);
  uint32_t done = 0;
  uint32_t cur = address;
  bool failed = false;
  while (done < unit_count) {
    // The region is followed only as far as the transfer goes (clamped at
    // the top: whole units after it go on at 000000 in a later round).
    const uint64_t reach = static_cast<uint64_t>(cur) + static_cast<uint64_t>(unit_count - done) * unit - 1;
    const uint32_t last_wanted = reach > 0xFFFFFF ? 0xFFFFFFu : static_cast<uint32_t>(reach);
    uint32_t end = 0;
    if (!check_region_until(real_space, cur, last_wanted, end)) {
      failed = true;
      break;
    }
    uint32_t chunk = (end - cur) / unit;
    if (chunk > unit_count - done) chunk = unit_count - done;
    if (chunk == 0) {
      // A unit that straddles the region end goes as one transaction with
      // everything that is left, once the next region is known to be usable.
      uint32_t next_end = 0;
      if (!check_region(real_space, end & 0xFFFFFF, next_end)) {
        failed = true;
        break;
      }
      chunk = unit_count - done;
    }
    if (chunk > MAX_TRANSFER_BYTES / unit) chunk = MAX_TRANSFER_BYTES / unit;
    uint32_t next = cur;
    int16_t status = kind.write
                         ? monitor_write(real_space, cur, chunk * unit, unit_size, bytes + done * unit,
                                         kind.verify ? 1 : 0, next)
                         : monitor_read(real_space, cur, chunk * unit, unit_size, bytes + done * unit, next);
    if (status == MON_NO_ANSWER) {
      format_error(ERR_TARGET_FAULT);
      failed = true;
      break;
    }
    uint32_t moved = ((next - cur) & 0xFFFFFF) / unit;
    if (moved > unit_count - done) moved = unit_count - done;  // a confused reply never overruns the buffer
    done += moved;
    if (status == MON_TIMEOUT) {
      clear_timeout();
      format_error_address(ERR_TIMEOUT, next & 0xFFFFFF, real_space);
      failed = true;
      break;
    }
    if (status == MON_BUS_ERROR) {
      format_error_address(ERR_BUS, next & 0xFFFFFF, real_space);
      failed = true;
      break;
    }
    if (kind.write && status == MON_VERIFY_FAILED) {
      format_error_address(ERR_VERIFY, next & 0xFFFFFF, real_space);
      failed = true;
      break;
    }
    // A reply that made no progress would repeat forever.
    if (moved == 0 && done < unit_count) {
      format_error(ERR_TARGET_FAULT);
      failed = true;
      break;
    }
    cur = next & 0xFFFFFF;
  }
  if (!failed && !kind.write && done != unit_count) format_error(ERR_TARGET_FAULT);
  if (!failed && straddles && done == unit_count)
    format_error_address(ERR_ILLEGAL_ACCESS, (address + done * unit) & 0xFFFFFF, space);
  if (stubs_out && target_access_hooks.put_back_stubs) target_access_hooks.put_back_stubs();
  if (stopped) restart_user_program();
  return done;
}

}  // namespace

TargetAccessHooks target_access_hooks;

bool restart_user_program() {
  return target_access_hooks.restart_user_program ? target_access_hooks.restart_user_program()
                                                  : default_restart();
}

uint8_t resolve_space(uint8_t space) {
  switch (space) {
    case SPACE_UD:
    case SPACE_UP:
    case SPACE_SD:
    case SPACE_SP: return space;
    case SPACE_P: return supervisor_mode() ? SPACE_SP : SPACE_UP;
    default: return supervisor_mode() ? SPACE_SD : SPACE_UD;
  }
}

bool check_region(uint8_t space, uint32_t address, uint32_t& region_end) {
  return check_region_until(space, address, 0xFFFFFF, region_end);
}

bool check_region_until(uint8_t space, uint32_t address, uint32_t last_wanted, uint32_t& region_end) {
  uint8_t attribute = 0;
  uint32_t last = 0;
  address &= 0xFFFFFF;
  if (!map_lookup_until(space, address, last_wanted, attribute, last)) return false;
  if (attribute == ATTR_NO) {
    format_error_address(ERR_GUARDED, address, space);
    return false;
  }
  if (attribute == ATTR_US && !target_powered()) {
    format_error_address(ERR_ACCESS_FAILURE, address, space);
    return false;
  }
  region_end = last + 1;
  return true;
}

uint32_t read_memory(uint8_t space, uint32_t address, uint32_t unit_count, int unit_size, void* buffer,
                     bool allow_stop) {
  return transfer({false, false}, space, address, unit_count, unit_size, buffer, allow_stop);
}

uint32_t write_memory(uint8_t space, uint32_t address, uint32_t unit_count, int unit_size, const void* buffer,
                      bool verify, bool allow_stop) {
  // The write path only reads from the buffer.
  return transfer({true, verify}, space, address, unit_count, unit_size, const_cast<void*>(buffer),
                  allow_stop);
}

bool read_register(uint8_t id, uint32_t& value) {
  if (is_running()) {
    format_error(ERR_RUNNING);
    return false;
  }
  if (!monitor_read_register(id, value)) {
    format_error(ERR_TARGET_FAULT);
    return false;
  }
  return true;
}

bool write_register(uint8_t id, uint32_t value) {
  if (is_running()) {
    format_error(ERR_RUNNING);
    return false;
  }
  if (!monitor_write_register(id, value)) {
    format_error(ERR_TARGET_FAULT);
    return false;
  }
  return true;
}

bool supervisor_mode() {
  uint32_t s = 0;
  if (!monitor_read_register(REG_S, s)) return true;
  return s != 0;
}

bool firmware_text(std::string& text) {
  if (!firmware_cached) {
    uint8_t reply[MONITOR_IDENT_SIZE];
    if (!monitor_identify(reply)) {
      format_error(ERR_TARGET_FAULT);
      return false;
    }
    firmware_cache = reinterpret_cast<const char*>(reply + 1);
    firmware_cached = true;
  }
  text = firmware_cache;
  return true;
}

void forget_firmware_text() {
  firmware_cache.clear();
  firmware_cached = false;
}

bool read_pc(uint32_t& value) {
  if (read_register(REG_PC, value)) return true;
  report_error(0);
  return false;
}

bool write_pc(uint32_t value) {
  if (write_register(REG_PC, value)) return true;
  report_error(0);
  return false;
}
