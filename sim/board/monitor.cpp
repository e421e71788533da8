// The monitor: what the board's CPU runs while the user program is stopped,
// here done natively.  It takes the host's requests byte by byte from the
// mailbox and answers them.
//
// A transaction is a command byte (sent with the mark), the request fields,
// for writes the data, and from the monitor: for reads the data, then the
// reply code (equal to the command, with the mark) and the reply fields.
// Multi-byte fields travel least significant byte first; so does each data
// unit (the target itself is big-endian).  A request the monitor cannot
// honour as asked (an unknown code or register, a count of 65536 or more or
// not a multiple of the unit, a space outside 0-6) gets no reply at all, so
// the host sees a failed transaction instead of a wrong answer.
#include <cstring>

#include "sim/board/board_state.h"

namespace {

constexpr const char* FIRMWARE_TEXT = "THE MARLIN ICE Monitor Version 1.03";
constexpr uint8_t IDENT_BYTES = 50;

MonitorState& mon() { return g_sim_board.monitor; }

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(uint32_t v) {
  for (int i = 0; i < 4; ++i) mailbox_put(uint8_t(v >> (8 * i)), false);
}

uint8_t request_length(uint8_t code) {
  switch (code) {
    case MON_READ_B:
    case MON_READ_W:
    case MON_READ_L: return 9;
    case MON_WRITE_B:
    case MON_WRITE_W:
    case MON_WRITE_L: return 11;
    case MON_GET_REG: return 1;
    case MON_SET_REG: return 5;
    default: return 0;
  }
}

bool known_code(uint8_t code) {
  switch (code) {
    case MON_RUN:
    case MON_IDENT:
    case MON_RECOVER:
    case MON_READ_B:
    case MON_READ_W:
    case MON_READ_L:
    case MON_WRITE_B:
    case MON_WRITE_W:
    case MON_WRITE_L:
    case MON_GET_REG:
    case MON_SET_REG: return true;
    default: return false;
  }
}

bool is_read(uint8_t code) { return code == MON_READ_B || code == MON_READ_W || code == MON_READ_L; }

uint8_t unit_of(uint8_t code) {
  if (code == MON_READ_W || code == MON_WRITE_W) return 2;
  if (code == MON_READ_L || code == MON_WRITE_L) return 4;
  return 1;
}

void go_idle() {
  mon().phase = MP_IDLE;
  mon().code = 0;
}

void memory_reply() {
  MonitorState& m = mon();
  mailbox_put(m.code, true);
  mailbox_put(m.status, false);
  put32(m.cur & 0xFFFFFF);
  go_idle();
}

uint8_t status_of(BusResult r) { return r == BUS_TIMEOUT ? MST_TIMEOUT : MST_BUS_ERROR; }

// One unit of a read.  Returns false when the bus cycle hung.
bool read_unit(uint32_t& value, BusResult& result) {
  MonitorState& m = mon();
  value = 0;
  if (m.unit != 1 && (m.cur & 1)) {
    result = BUS_ERROR;  // the CPU would take an address error
    return true;
  }
  uint16_t w = 0;
  if (m.unit == 1 || m.unit == 2) {
    result = memory_monitor_read(m.space, m.cur, m.unit, w);
    value = w;
  } else {
    uint16_t lo = 0;
    result = memory_monitor_read(m.space, m.cur, 2, w);
    if (result == BUS_OK) result = memory_monitor_read(m.space, (m.cur + 2) & 0xFFFFFF, 2, lo);
    value = uint32_t(w) << 16 | lo;
  }
  return result != BUS_HANG;
}

// Sends the units of a read from `moved` on; a unit that fails ends the
// transfer and the rest of the count is filled with 0xFF (the host counts
// what it got from the next address in the reply).
void continue_read() {
  MonitorState& m = mon();
  while (m.moved < m.count) {
    uint32_t value = 0xFFFFFFFF;
    if (!m.failed) {
      BusResult r;
      if (!read_unit(value, r)) {
        m.phase = MP_HUNG;
        return;
      }
      if (r != BUS_OK) {
        m.failed = true;
        m.status = status_of(r);
        value = 0xFFFFFFFF;
      } else {
        m.cur = (m.cur + m.unit) & 0xFFFFFF;
      }
    }
    for (uint8_t i = 0; i < m.unit; ++i) mailbox_put(uint8_t(value >> (8 * i)), false);
    m.moved += m.unit;
  }
  memory_reply();
}

// Writes one unit from the data received; false when the cycle hung.
bool write_unit(uint32_t value) {
  MonitorState& m = mon();
  if (m.unit != 1 && (m.cur & 1)) {
    m.failed = true;
    m.status = MST_BUS_ERROR;
    return true;
  }
  BusResult r;
  if (m.unit == 4) {
    r = memory_monitor_write(m.space, m.cur, 2, uint16_t(value >> 16));
    if (r == BUS_OK || r == BUS_DROPPED) {
      BusResult r2 = memory_monitor_write(m.space, (m.cur + 2) & 0xFFFFFF, 2, uint16_t(value));
      if (r2 != BUS_OK) r = r2;
    }
  } else {
    r = memory_monitor_write(m.space, m.cur, m.unit, uint16_t(value));
  }
  if (r == BUS_HANG) return false;
  if (r == BUS_ERROR || r == BUS_TIMEOUT) {
    m.failed = true;
    m.status = status_of(r);
    return true;
  }
  if (m.verify) {
    uint32_t back = 0;
    BusResult rb;
    uint32_t saved_cur = m.cur;
    if (!read_unit(back, rb)) return false;
    m.cur = saved_cur;
    uint32_t mask = m.unit == 1 ? 0xFF : m.unit == 2 ? 0xFFFF : 0xFFFFFFFF;
    if (rb != BUS_OK) {
      m.failed = true;
      m.status = status_of(rb);
      return true;
    }
    if ((back & mask) != (value & mask)) {
      m.failed = true;
      m.status = MST_VERIFY;
      return true;
    }
  }
  m.cur = (m.cur + m.unit) & 0xFFFFFF;
  return true;
}

void start_memory() {
  MonitorState& m = mon();
  m.space = m.request[0];
  m.start = le32(&m.request[1]) & 0xFFFFFF;
  m.count = le32(&m.request[5]);
  m.verify = !is_read(m.code) && (m.request[9] | m.request[10]) != 0;
  m.unit = unit_of(m.code);
  m.cur = m.start;
  m.moved = 0;
  m.failed = false;
  m.status = MST_DONE;
  m.unit_fill = 0;
  if (m.space > 6 || m.count > MON_MAX_COUNT || m.count % m.unit != 0) {
    go_idle();
    return;
  }
  if (is_read(m.code)) {
    continue_read();
  } else if (m.count == 0) {
    memory_reply();
  } else {
    m.phase = MP_WRITE_DATA;
  }
}

void execute() {
  MonitorState& m = mon();
  switch (m.code) {
    case MON_RUN:
      mailbox_put(MON_RUN, true);
      go_idle();
      run_start();
      return;
    case MON_IDENT: {
      mailbox_put(MON_IDENT, true);
      mailbox_put(g_sim_board.is_68010 ? 1 : 0, false);
      size_t n = std::strlen(FIRMWARE_TEXT);
      for (uint8_t i = 1; i < IDENT_BYTES; ++i)
        mailbox_put(i - 1u < n ? uint8_t(FIRMWARE_TEXT[i - 1]) : 0, false);
      go_idle();
      return;
    }
    case MON_RECOVER:
      run_recover_double_fault();
      mailbox_put(MON_RECOVER, true);
      go_idle();
      return;
    case MON_GET_REG: {
      bool ok = false;
      uint32_t v = run_get_register(m.request[0], ok);
      if (ok) {
        mailbox_put(MON_GET_REG, true);
        put32(v);
      }
      go_idle();
      return;
    }
    case MON_SET_REG:
      if (run_set_register(m.request[0], le32(&m.request[1]))) mailbox_put(MON_SET_REG, true);
      go_idle();
      return;
    default: start_memory(); return;
  }
}

}  // namespace

void monitor_reset() { mon() = MonitorState{}; }

void monitor_byte(uint8_t value, bool is_command) {
  MonitorState& m = mon();
  if (is_command) {
    // A new command abandons whatever was in progress, and bytes of an old
    // reply the host did not collect.
    mailbox_reset();
    g_sim_board.run_ack = false;
    m = MonitorState{};
    if (!known_code(value)) return;
    m.code = value;
    m.request_need = request_length(value);
    if (m.request_need == 0) {
      execute();
    } else {
      m.phase = MP_REQUEST;
    }
    return;
  }
  switch (m.phase) {
    case MP_REQUEST:
      m.request[m.request_len++] = value;
      if (m.request_len == m.request_need) execute();
      return;
    case MP_WRITE_DATA:
      m.unit_buf[m.unit_fill++] = value;
      ++m.moved;
      if (m.unit_fill == m.unit) {
        m.unit_fill = 0;
        uint32_t v = 0;
        for (uint8_t i = 0; i < m.unit; ++i) v |= uint32_t(m.unit_buf[i]) << (8 * i);
        if (!m.failed && !write_unit(v)) {
          m.phase = MP_HUNG;
          return;
        }
      }
      if (m.moved == m.count) memory_reply();
      return;
    default: return;  // a data byte nobody asked for
  }
}

namespace {

// The request fields of a command but the last one: each only joins the
// request, so every status read of the run sees the same; the last field
// starts the command and is written on its own.
uint32_t request_run(const uint8_t* bytes, uint32_t count, uint8_t ready, uint8_t& status) {
  MonitorState& m = mon();
  if (g_sim_board.mailbox.next_is_command || m.request_len + 1u >= m.request_need) return 0;
  uint32_t n = uint32_t(m.request_need - m.request_len - 1u);
  if (n > count) n = count;
  status = mailbox_status();
  if (!(status & ready)) return 0;
  if (!board_pass_accesses(2 * uint64_t{n})) return 0;
  std::memcpy(&m.request[m.request_len], bytes, n);
  m.request_len = uint8_t(m.request_len + n);
  return n;
}

}  // namespace

uint32_t monitor_data_run(const uint8_t* bytes, uint32_t count, uint8_t ready, uint8_t& status) {
  SimBoard& b = g_sim_board;
  MonitorState& m = mon();
  if (m.phase == MP_REQUEST) return request_run(bytes, count, ready, status);
  if (m.phase != MP_WRITE_DATA || m.unit != 1 || m.failed || b.mailbox.next_is_command) return 0;
  // Every status read of the run sees the same: the monitor listening, the
  // reply not queued before the last byte.
  status = mailbox_status();
  if (!(status & ready)) return 0;
  // Within the transaction and the page of the next address.
  uint32_t n = m.count - m.moved;
  if (n > count) n = count;
  const uint32_t in_page = BLOCK_BYTES - (m.cur & (BLOCK_BYTES - 1));
  if (n > in_page) n = in_page;
  memory_routes_ready();
  const PageRoute& route = b.route[size_t(m.space & 7) * MAP_PAGES + (m.cur >> 12)];
  if (n == 0 || !route.write || (m.verify && route.read != route.write)) return 0;
  if (!board_pass_accesses(2 * uint64_t{n})) return 0;
  // The page's bytes in target order: what memory_monitor_write and the
  // verify read of each byte would store and read back.
  // The host's bytes never lie in the board's memory, so the page holds
  // them once copied; the verify reads them back all the same, and a byte
  // that reads back different fails the write there.
  uint8_t* page = reinterpret_cast<uint8_t*>(route.write) + (m.cur & (BLOCK_BYTES - 1));
  std::memcpy(page, bytes, n);
  uint32_t written = n;
  if (m.verify && std::memcmp(page, bytes, n) != 0) {
    written = 0;
    while (page[written] == bytes[written]) ++written;
    m.failed = true;
    m.status = MST_VERIFY;
  }
  m.cur = (m.cur + written) & 0xFFFFFF;
  m.moved += n;  // after a failure the rest of the bytes are only counted
  if (m.moved == m.count) memory_reply();
  return n;
}

// The timeout generator ended the cycle the monitor was waiting on.
void monitor_timeout_forced() {
  MonitorState& m = mon();
  if (m.phase != MP_HUNG) return;
  m.failed = true;
  m.status = MST_TIMEOUT;
  if (is_read(m.code)) {
    m.phase = MP_IDLE;  // keeps code and position
    continue_read();
  } else {
    m.phase = MP_WRITE_DATA;
    if (m.moved == m.count) memory_reply();
  }
}
