// The control unit: target power, the bus-timeout generator, the CPU and
// monitor resets, the clock select, the target pin enables and the interrupt
// level gating.
#include "sim/board/board_state.h"

namespace {

constexpr uint32_t TIMEOUT_CLOCKS[8] = {8, 128, 2048, 4096, 8192, 16384, 32768, 32768};

bool target_powered() { return g_sim_board.target.powered; }

// Levels of the four control pins as the target drives them; an unpowered
// target leaves them to the board's pull-ups (high).
uint8_t pin_levels() { return target_powered() ? g_sim_board.target.pin_levels : 0x0F; }

bool level_enabled(uint8_t level) {
  const SimBoard& b = g_sim_board;
  if (level == 7) return (b.emuctl & EMU_NMIEN) != 0;
  return !(b.irqdis & (1u << (level - 1)));
}

}  // namespace

uint32_t control_timeout_clocks() { return TIMEOUT_CLOCKS[g_sim_board.waitctl >> 5]; }

bool control_target_berr() {
  const SimBoard& b = g_sim_board;
  return (b.pinen & PIN_BERR) && !(pin_levels() & PIN_BERR);
}

bool control_cpu_held() {
  const SimBoard& b = g_sim_board;
  uint8_t low = uint8_t(~pin_levels() & 0x0F);
  return (low & b.pinen & (PIN_RESET | PIN_HALT | PIN_BR)) != 0;
}

// The level the CPU sees: the highest level the target requests that is
// not disabled.  A disabled level does not hide a lower enabled one.
uint8_t control_cpu_level() {
  const TargetModel& t = g_sim_board.target;
  if (!t.powered) return 0;
  uint8_t best = 0;
  for (const InterruptSource& s : t.sources)
    if (s.pending && s.level > best && level_enabled(s.level)) best = s.level;
  return best;
}

uint8_t control_read_sysstat() {
  const SimBoard& b = g_sim_board;
  return uint8_t((b.toflag ? STAT_TOFLAG : 0) | (target_powered() ? STAT_TPWRON : 0));
}

uint8_t control_read_iplstat() {
  const TargetModel& t = g_sim_board.target;
  uint8_t level = t.powered ? target_irq_level(t) : 0;
  return uint8_t(7 - level);  // active-low code: 0 = level 7, 7 = none
}

uint8_t control_read_pinstat() { return pin_levels(); }

void control_write_sysctl(uint8_t value) {
  SimBoard& b = g_sim_board;
  value &= 0xCF;  // bits 4-5 do not exist
  uint8_t old = b.sysctl;
  b.sysctl = value;
  uint8_t rose = uint8_t(value & ~old), fell = uint8_t(old & ~value);

  if ((old ^ value) & 0xC0) board_clock_changed();
  if (fell & SYS_TOEN) b.toflag = false;  // toggling TOEN clears the flag
  if (rose & SYS_TOEN) {
    // Turning the generator on ends a cycle that has been waiting: this is
    // how the host breaks a hung transfer.
    if (b.monitor.phase == MP_HUNG || b.cpu_hung) {
      b.toflag = true;
      monitor_timeout_forced();
      run_timeout_forced();
    }
  }
  if (rose & SYS_CPURST) run_cpu_reset_asserted();
  if (rose & SYS_ICERST) run_monitor_reset();
  if (fell & SYS_ICERST) {
    monitor_reset();
    mailbox_reset();
  }
  if (fell & SYS_CPURST) run_cpu_reset_released();
}

void control_update_irq() { run_set_ipl(control_cpu_level()); }
