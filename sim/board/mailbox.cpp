// The byte mailbox between the host and the monitor.
//
// Host to monitor: the host waits for TXRDY, optionally sets MBCTL bit 1 to
// mark the next byte as a command byte, and writes MBDATA.  The monitor takes
// each byte at once, so TXRDY is set whenever the monitor is listening: not
// held in reset, not waiting on a hung bus cycle, and not displaced by the
// user program (while the user program runs the mailbox does not answer).
//
// Monitor to host: the monitor queues its bytes; RXRDY is set while one is
// waiting, CMDMARK when the waiting byte is a reply code.  Reading MBDATA
// takes the byte; with nothing waiting it reads the last byte again.
#include "sim/board/board_state.h"

bool monitor_listening() {
  const SimBoard& b = g_sim_board;
  if (b.sysctl & (SYS_ICERST | SYS_CPURST)) return false;
  if (b.running) return false;
  return b.monitor.phase != MP_HUNG;
}

void mailbox_reset() {
  MailboxState& m = g_sim_board.mailbox;
  m.next_is_command = false;
  m.out.clear();
  m.out_pos = 0;
}

void mailbox_put(uint8_t value, bool mark) {
  g_sim_board.mailbox.out.push_back(uint16_t(value | (mark ? 0x100 : 0)));
}

uint8_t mailbox_status() {
  const MailboxState& m = g_sim_board.mailbox;
  uint8_t s = 0;
  if (monitor_listening()) s |= MB_TXRDY;
  if (m.out_pos < m.out.size()) {
    s |= MB_RXRDY;
    if (m.out[m.out_pos] & 0x100) s |= MB_CMDMARK;
  }
  return s;
}

uint8_t mailbox_read_data() {
  MailboxState& m = g_sim_board.mailbox;
  if (m.out_pos < m.out.size()) {
    m.data_latch = uint8_t(m.out[m.out_pos++]);
    if (m.out_pos == m.out.size()) {
      m.out.clear();
      m.out_pos = 0;
    }
  }
  return m.data_latch;
}

void mailbox_write_data(uint8_t value) {
  MailboxState& m = g_sim_board.mailbox;
  bool command = m.next_is_command;
  m.next_is_command = false;
  // A byte written while the monitor is not listening is lost, as on the
  // hardware when the host ignores TXRDY.
  if (!monitor_listening()) return;
  monitor_byte(value, command);
}

void mailbox_write_control(uint8_t value) { g_sim_board.mailbox.next_is_command = (value & 0x02) != 0; }

uint32_t mailbox_reply_run(uint8_t* bytes, uint32_t count, uint8_t ready, uint8_t refuse, uint8_t& status) {
  MailboxState& m = g_sim_board.mailbox;
  if (m.out_pos >= m.out.size()) return 0;
  // Every status read of the run sees the same: a byte without the mark
  // waiting, the monitor listening or not as now.
  status = mailbox_status();
  if (!(status & ready) || (status & refuse)) return 0;
  uint32_t n = 0;
  while (n < count && m.out_pos + n < m.out.size() && !(m.out[m.out_pos + n] & 0x100)) ++n;
  if (n == 0 || !board_pass_accesses(2 * uint64_t{n})) return 0;
  for (uint32_t j = 0; j < n; ++j) bytes[j] = uint8_t(m.out[m.out_pos + j]);
  m.out_pos += n;
  m.data_latch = bytes[n - 1];
  if (m.out_pos == m.out.size()) {
    m.out.clear();
    m.out_pos = 0;
  }
  return n;
}
