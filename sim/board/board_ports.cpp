// The port decoder and power-up.  The core decodes the control unit, the
// emulation control unit, the mailbox and the memory map; the ports of the
// event channels, trace, coverage and timers go to the analysis units.  Where
// a port carries bits of both (EMUSTAT, BRKSTAT, the bus-address latch) the
// core answers and ORs in the analysis bits.
#include <memory>

#include "sim/board/board_state.h"

SimBoard g_sim_board;

namespace {

// Every port access is one ISA cycle, about a microsecond of board time
// (board_advance_one_us).

uint8_t read_emustat() {
  const SimBoard& b = g_sim_board;
  return uint8_t((b.running ? EST_RUNNING : 0) | (b.run_ack ? EST_RUNACK : 0) |
                 (analysis_emustat_bits() & 0x0F));
}

uint8_t read_brkstat() {
  return uint8_t((g_sim_board.brkstat & 0x0F) | (analysis_brkstat_bits() & BRK_HISTORY));
}

uint8_t analysis_read(uint16_t port) {
  analysis_time(g_sim_board.now, g_sim_board.clock_hz);
  return analysis_in(port);
}

void analysis_write(uint16_t port, uint8_t value) {
  analysis_time(g_sim_board.now, g_sim_board.clock_hz);
  analysis_out(port, value);
}

}  // namespace

uint16_t board_init(const BoardConfig& config, std::string* error) {
  auto fail = [&](const std::string& text) -> uint16_t {
    if (error) *error = text;
    return 0;
  };
  // Until this power-up succeeds there is no board: ports read 0xFF.
  g_sim_board.initialised = false;
  if (config.cpu_model != 68000 && config.cpu_model != 68010) return fail("CPU model must be 68000 or 68010");
  // Emulation memory is fitted in groups of 64 KB, the unit the host's size
  // probe counts; a part of a group would go unseen, so it is refused.
  if (config.emulation_kb < 0 || config.emulation_kb > 512 || config.emulation_kb % 64 != 0)
    return fail("emulation memory must be 0 to 512 KB in steps of 64 KB");
  TargetModel target;
  if (config.target_file.empty()) {
    target_default(target);
  } else {
    std::string why;
    if (!target_load(config.target_file, target, why)) return fail(why);
  }

  SimBoard& b = g_sim_board;
  // Made again in place: an assignment would build a temporary of the
  // board's size on the stack and copy it over.
  std::destroy_at(&b);
  std::construct_at(&b);
  b.is_68010 = config.cpu_model == 68010;
  b.emulation_blocks = uint32_t(config.emulation_kb) / 4;
  b.pace = config.pace;
  b.target = std::move(target);
  b.emem.assign(size_t(b.emulation_blocks) * BLOCK_BYTES, 0);
  memory_reset_map();
  mailbox_reset();
  monitor_reset();
  analysis_reset();
  board_clock_changed();
  analysis_set_external_input(b.target.external_input_high);
  run_init_cpu(b.is_68010);
  b.initialised = true;
  return 1;
}

void board_target_power(bool on) {
  SimBoard& b = g_sim_board;
  if (!b.initialised) return;
  b.target.powered = on;
  memory_routes_changed();  // an unpowered target has no memory
  board_clock_changed();
  control_update_irq();
}

uint8_t board_in(uint16_t port) {
  SimBoard& b = g_sim_board;
  if (!b.initialised) return 0xFF;
  board_advance_one_us();
  switch (port) {
    case PORT_SYSCTL: return control_read_sysstat();
    case PORT_PINEN: return control_read_iplstat();
    case PORT_IRQDIS: return control_read_pinstat();
    case PORT_BUSADR_L:
    case PORT_BUSADR_M:
    case PORT_BUSADR_H:
    case PORT_BUSFC: return analysis_read(port);  // the bus-address latch
    case PORT_EMUSTAT: return read_emustat();
    case PORT_BRKSTAT: return read_brkstat();
    case PORT_MBDATA: return mailbox_read_data();
    case PORT_MBSTAT: return mailbox_status();
    default:
      if (analysis_owns_port(port)) return analysis_read(port);
      return 0xFF;
  }
}

void board_out(uint16_t port, uint8_t value) {
  SimBoard& b = g_sim_board;
  if (!b.initialised) return;
  board_advance_one_us();
  switch (port) {
    case PORT_SYSCTL: control_write_sysctl(value); return;
    case PORT_PINEN:
      b.pinen = value & 0x0F;
      memory_routes_changed();  // BERR* may now end cycles
      return;
    case PORT_IRQDIS:
      b.irqdis = value & 0x3F;
      control_update_irq();
      return;
    case PORT_EMSEL:
      b.emsel = value;
      memory_routes_changed();  // auto-wait and BERR sampling
      return;
    case PORT_WAITCTL:
      b.waitctl = value;
      memory_routes_changed();
      return;
    case PORT_EMUCTL:
      run_write_emuctl(value);
      analysis_write(port, value);
      return;
    case PORT_STUBCTL: b.stubctl = value & 3; return;
    case PORT_CLRFAULT:
      // Written before each run: clears the write-protect, guarded-access
      // and stub latches of BRKSTAT.
      b.brkstat &= uint8_t(~(BRK_WRITE_PROTECT | BRK_GUARDED | BRK_STUB));
      if (analysis_owns_port(port)) analysis_write(port, value);
      return;
    case PORT_MBDATA: mailbox_write_data(value); return;
    case PORT_MBSTAT: mailbox_write_control(value); return;
    case PORT_MAPCTL: b.mapctl = value & 1; return;
    case PORT_MAPPGL: b.mappgl = value; return;
    case PORT_MAPPGH: b.mappgh = value & 0x3F; return;
    case PORT_MAPBLK: b.mapblk = value & 0x7F; return;
    case PORT_MAPATTR: memory_write_mapattr(value); return;
    default:
      // EVLATCH (0x11A), 0x11F and the ports of the analysis units.
      if (analysis_owns_port(port)) analysis_write(port, value);
      return;
  }
}

uint32_t board_out_polled(uint16_t status_port, uint8_t ready, uint16_t data_port, const uint8_t* bytes,
                          uint32_t count, uint8_t& status) {
  const bool mailbox = status_port == PORT_MBSTAT && data_port == PORT_MBDATA && g_sim_board.initialised;
  uint32_t i = 0;
  while (i < count) {
    if (mailbox) {
      uint8_t run_status = 0;
      const uint32_t n = monitor_data_run(bytes + i, count - i, ready, run_status);
      if (n > 0) {
        status = run_status;
        i += n;
        continue;
      }
    }
    status = board_in(status_port);
    if (!(status & ready)) return i;
    board_out(data_port, bytes[i++]);
  }
  return count;
}

void board_out_list(const uint16_t* ports, const uint8_t* values, uint32_t count) {
  SimBoard& b = g_sim_board;
  if (!b.initialised) return;
  uint32_t i = 0;
  while (i < count) {
    // A run of table writes: its time passed at once, then the writes, when
    // nothing runs and no interrupt source comes due meanwhile (nothing else
    // looks at the time in between).
    const uint32_t n = analysis_table_run(ports + i, count - i);
    if (n == 0) {
      board_out(ports[i], values[i]);
      ++i;
    } else if (board_pass_accesses(n)) {
      analysis_time(b.now, b.clock_hz);
      analysis_out_tables(ports + i, values + i, n);
      i += n;
    } else {
      for (const uint32_t end = i + n; i < end; ++i) board_out(ports[i], values[i]);
    }
  }
}

uint32_t board_in_polled(uint16_t status_port, uint8_t ready, uint8_t refuse, uint16_t data_port,
                         uint8_t* bytes, uint32_t count, uint8_t& status) {
  const bool mailbox = status_port == PORT_MBSTAT && data_port == PORT_MBDATA && g_sim_board.initialised;
  uint32_t i = 0;
  while (i < count) {
    if (mailbox) {
      uint8_t run_status = 0;
      const uint32_t n = mailbox_reply_run(bytes + i, count - i, ready, refuse, run_status);
      if (n > 0) {
        status = run_status;
        i += n;
        continue;
      }
    }
    status = board_in(status_port);
    if (!(status & ready) || (status & refuse)) return i;
    bytes[i++] = board_in(data_port);
  }
  return count;
}
