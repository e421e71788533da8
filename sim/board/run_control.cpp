// Run control of the emulation CPU: the monitor's run command, step mode,
// the stop request, breaks at the end of the instruction in progress, the
// CPU reset, and the registers the monitor reads and writes while the user
// program is stopped (the CPU's own registers are the monitor's saved set).
#include <memory>

#include "sim/board/bus_cycle.h"

namespace {

BoardBus g_bus;
std::unique_ptr<m68k::Cpu<BoardBus>> g_cpu;

m68k::Cpu<BoardBus>& cpu() { return *g_cpu; }

// The CPU cannot make progress while a cycle hangs, while the target holds it
// off the bus, or when it is to run from the target's clock and the target
// has no power.
bool cpu_can_progress() {
  const SimBoard& b = g_sim_board;
  if (b.cpu_hung || control_cpu_held()) return false;
  if ((b.sysctl >> SYS_CLKSEL_SHIFT) == 0 && !b.target.powered) return false;
  return true;
}

// Interrupt sources whose time has come start requesting.
void fire_interrupts(uint64_t now) {
  bool changed = false;
  for (InterruptSource& s : g_sim_board.target.sources) {
    if (!s.period_clocks || s.next_clock > now) continue;
    s.next_clock += ((now - s.next_clock) / s.period_clocks + 1) * s.period_clocks;
    if (!s.pending) {
      s.pending = true;
      changed = true;
    }
  }
  if (changed) control_update_irq();
}

uint64_t next_interrupt(uint64_t limit) {
  if (!g_sim_board.target.powered) return limit;
  for (const InterruptSource& s : g_sim_board.target.sources)
    if (s.period_clocks && s.next_clock < limit) limit = s.next_clock;
  return limit;
}

uint16_t sr_bit_of(uint8_t id) {
  switch (id) {
    case 20: return m68k::SR_T;
    case 21: return m68k::SR_S;
    case 23: return m68k::SR_X;
    case 24: return m68k::SR_N;
    case 25: return m68k::SR_Z;
    case 26: return m68k::SR_V;
    case 27: return m68k::SR_C;
    default: return 0;
  }
}

// SR bits a 68000/68010 implements (T1, S, I2-I0, X N Z V C).
constexpr uint16_t SR_IMPLEMENTED = 0xA71F;

}  // namespace

void run_init_cpu(bool is_68010) {
  g_bus = BoardBus{};
  g_cpu =
      std::make_unique<m68k::Cpu<BoardBus>>(g_bus, is_68010 ? m68k::Model::MC68010 : m68k::Model::MC68000);
  run_cpu_reset_released();
}

// The interrupt level reaches the CPU only while the user program runs;
// the monitor runs with the target's requests shut out.
void run_set_ipl(uint8_t level) {
  if (g_cpu && g_sim_board.running) cpu().set_ipl(level);
}

void run_start() {
  SimBoard& b = g_sim_board;
  if (b.running) return;
  b.running = true;
  b.run_ack = true;
  b.step_run = (b.emuctl & EMU_STOPREQ) != 0;
  cpu().stop_request = false;
  // The monitor has run on this CPU since the program stopped, so the
  // program's prefetch queue is gone: the run fetches its next instruction
  // anew, and a word the host wrote there meanwhile (a stub put in or taken
  // out, a patch) is the one executed.
  if (!cpu().refill) cpu().set_pc(cpu().get_pc());
  // A fresh start: a level-7 request present now is a new NMI edge.
  cpu().ipl = 0;
  cpu().nmi_pending = false;
  analysis_time(b.now, b.clock_hz);
  analysis_run_started(b.now, false);
  control_update_irq();
}

void run_stop() {
  SimBoard& b = g_sim_board;
  if (!b.running) return;
  b.running = false;
  b.step_run = false;
  if (b.cpu_hung) {
    // The hung cycle is abandoned; the program stops in front of the
    // instruction that made it (or that the exception it was part of
    // interrupted), where the core has put the PC.
    cpu().clear_hang();
    b.cpu_hung = false;
  }
  // The monitor takes the CPU out of a STOP instruction; a later run goes
  // on with the instruction after it.
  if (cpu().state == m68k::RUN_STOPPED) cpu().state = m68k::RUN_NORMAL;
  cpu().stop_request = false;
  cpu().ipl = 0;
  analysis_time(b.now, b.clock_hz);
  analysis_run_stopped(b.now);
}

// The timeout generator was switched on while a user cycle hung: the cycle
// is ended with a timeout.  The core has already abandoned the instruction
// and put the PC in front of it, so it is started again; its access now
// times out and takes the bus error.
void run_timeout_forced() {
  SimBoard& b = g_sim_board;
  if (!b.cpu_hung) return;
  cpu().clear_hang();
  b.cpu_hung = false;
}

void run_cpu_reset_asserted() { run_stop(); }

void run_cpu_reset_released() {
  SimBoard& b = g_sim_board;
  b.cpu_hung = false;
  b.running = false;
  b.run_ack = false;
  b.brkstat &= uint8_t(~BRK_DOUBLE_FAULT);
  // The vectors are fetched as the monitor fetches: a target without memory
  // there neither halts the CPU nor leaves the timeout flag behind; the
  // monitor simply takes over with what could be read.
  bool toflag = b.toflag;
  g_bus.user = false;
  memory_route_none();  // the inline cycle path is for user cycles only
  cpu().reset();
  g_bus.user = true;
  memory_routes_changed();
  b.toflag = toflag;
  if (cpu().state == m68k::RUN_HALTED || cpu().state == m68k::RUN_HUNG) {
    cpu().state = m68k::RUN_NORMAL;
    cpu().refill = true;
  }
  cpu().stop_request = false;
  control_update_irq();
  // The monitor runs on this CPU: it starts afresh too.
  monitor_reset();
  mailbox_reset();
}

void run_monitor_reset() {
  run_stop();
  g_sim_board.run_ack = false;
  monitor_reset();
  mailbox_reset();
}

// Double-bus-fault recovery: the monitor takes the halted CPU back.  The
// registers stay as they were at the halt so that they can be examined.
void run_recover_double_fault() {
  SimBoard& b = g_sim_board;
  if (cpu().state == m68k::RUN_HALTED) {
    cpu().state = m68k::RUN_NORMAL;
    cpu().refill = true;
  }
  b.brkstat &= uint8_t(~BRK_DOUBLE_FAULT);
}

void run_write_emuctl(uint8_t value) {
  SimBoard& b = g_sim_board;
  uint8_t old = b.emuctl;
  b.emuctl = value;
  // A rising stop request stops a running program at the next instruction
  // boundary (the board only runs the CPU between boundaries, or hung).
  if ((value & ~old) & EMU_STOPREQ) run_stop();
  if ((value ^ old) & EMU_NMIEN) control_update_irq();
}

bool run_source_due(uint64_t time) {
  for (const InterruptSource& s : g_sim_board.target.sources)
    if (s.period_clocks && s.next_clock <= time) return true;
  return false;
}

void run_advance(uint64_t clocks) {
  SimBoard& b = g_sim_board;
  uint64_t target = b.now + clocks;
  // Nothing runs and no source comes due: the loop below would only move the
  // time on (the common case of a port access).
  if (!b.running && !run_source_due(target)) {
    b.now = target;
    return;
  }
  for (;;) {
    fire_interrupts(b.now);
    if (b.now >= target) break;
    uint64_t slice_end = next_interrupt(target);
    if (!b.running || !cpu_can_progress()) {
      b.now = slice_end;
      continue;
    }
    m68k::Cpu<BoardBus>& c = cpu();
    memory_routes_ready();
    // The port writes since the last slice may have changed what the kept
    // pages were learnt from (the analysis units' tables): learnt again.
    BoardBus::forget_routes();
    g_bus.time_base = b.now - c.clocks;
    uint64_t before = c.clocks;
    m68k::RunResult r = b.step_run ? c.step() : c.run(slice_end - b.now);
    uint64_t used = c.clocks - before;
    b.now += used;
    switch (r) {
      case m68k::RESULT_HALTED:
        b.brkstat |= BRK_DOUBLE_FAULT;
        run_stop();
        break;
      case m68k::RESULT_HUNG: b.cpu_hung = true; break;
      case m68k::RESULT_STOP_REQUEST: run_stop(); break;
      case m68k::RESULT_STOPPED:
        // The CPU sits in STOP: nothing happens until the next interrupt.
        if (b.now < slice_end) b.now = slice_end;
        if (b.step_run) run_stop();
        break;
      default:
        if (b.step_run)
          run_stop();
        else if (used == 0 && b.now < slice_end)
          b.now = slice_end;
        break;
    }
  }
}

uint32_t run_get_register(uint8_t id, bool& ok) {
  const m68k::Cpu<BoardBus>& c = cpu();
  ok = true;
  if (id >= 1 && id <= 8) return c.d[id - 1];
  if (id >= 9 && id <= 16) return c.a[id - 9];
  uint16_t sr = c.get_sr();
  switch (id) {
    case 17: return c.get_usp();
    case 18: return c.get_ssp();
    case 19: return c.get_pc();
    case 22: return (sr >> 8) & 7;
    case 28: return g_sim_board.is_68010 ? c.vbr : 0;
    case 29: return g_sim_board.is_68010 ? c.sfc : 0;
    case 30: return g_sim_board.is_68010 ? c.dfc : 0;
    case 31: return sr;
    case 32: return sr & 0x1F;
    default: break;
  }
  if (uint16_t bit = sr_bit_of(id)) return (sr & bit) ? 1 : 0;
  ok = false;
  return 0;
}

bool run_set_register(uint8_t id, uint32_t value) {
  m68k::Cpu<BoardBus>& c = cpu();
  if (id >= 1 && id <= 8) {
    c.d[id - 1] = value;
    return true;
  }
  if (id >= 9 && id <= 16) {
    c.a[id - 9] = value;
    return true;
  }
  uint16_t sr = c.get_sr();
  switch (id) {
    case 17: c.set_usp(value); return true;
    case 18: c.set_ssp(value); return true;
    case 19: c.set_pc(value); return true;
    case 22: c.set_sr(uint16_t((sr & ~m68k::SR_MASK) | (value & 7) << 8)); return true;
    case 28:
      if (g_sim_board.is_68010) c.vbr = value;
      return true;
    case 29:
      if (g_sim_board.is_68010) c.sfc = uint8_t(value & 7);
      return true;
    case 30:
      if (g_sim_board.is_68010) c.dfc = uint8_t(value & 7);
      return true;
    case 31: c.set_sr(uint16_t(value & SR_IMPLEMENTED)); return true;
    case 32: c.set_ccr(uint8_t(value & 0x1F)); return true;
    default: break;
  }
  if (uint16_t bit = sr_bit_of(id)) {
    c.set_sr(uint16_t((value & 1) ? (sr | bit) : (sr & ~bit)));
    return true;
  }
  return false;
}
