// The Board: shadows, primitives, reset brackets, pins, options, emulation
// control and the mailbox handshake.
#include "target/board.h"

#include "platform/port_backend.h"
#include "shell/errors.h"
#include "shell/keys.h"
#include "target/monitor.h"

Board board;
bool target_power = false;
bool cpu_is_68010 = false;
BoardHooks board_hooks{wait_pass};

namespace {

inline size_t slot(uint16_t port) { return static_cast<size_t>(port - ports::FIRST) % ports::COUNT; }

// How long a stalled mailbox transfer sleeps between two series of polls.
constexpr int MAILBOX_STALL_SLEEP_MS = 10;

// Steps of the basic delay unit: 5 passes of an 11-step counting loop.
constexpr uint32_t STEPS_PER_UNIT = 5 * 11;

}  // namespace

void board_reset_state() {
  board = Board{};
  target_power = false;
  cpu_is_68010 = false;
}

uint8_t board_read(uint16_t port) {
  uint8_t value = inp(port);
  board.last_read[slot(port)] = value;
  return value;
}

uint8_t board_last_read(uint16_t port) { return board.last_read[slot(port)]; }

uint8_t board_shadow(uint16_t port) { return board.shadow[slot(port)]; }

void board_write(uint16_t port, uint8_t value) {
  board.shadow[slot(port)] = value;
  outp(port, value);
}

void board_set_bits(uint16_t port, uint8_t mask, uint8_t bits) {
  uint8_t value = static_cast<uint8_t>((board_shadow(port) & ~mask) | (bits & mask));
  board_write(port, value);
}

void board_list_send(BoardWriteList& list) {
  if (list.count > 0) port_write_list(list.ports.data(), list.values.data(), list.count);
  list.count = 0;
}

bool board_poll(uint16_t port, uint8_t mask) {
  for (int i = 0; i < POLL_LIMIT; ++i)
    if (board_read(port) & mask) return true;
  return false;
}

// ---- delays ----

void delay_units(uint32_t units) { port_spin(units * STEPS_PER_UNIT); }
void delay_long() { delay_units(100); }
void delay_medium() { delay_units(40); }
void delay_short() { delay_units(2); }
void count_steps(uint32_t steps) { port_spin(steps); }

// ---- reset brackets ----
// FLTBRK is cleared while the CPU or the monitor is held so that the reset
// itself cannot raise a fault break; the saved EMUCTL is put back afterwards.

void hold_cpu_begin() {
  board.save_a = board_shadow(ports::EMUCTL);
  board_set_bits(ports::EMUCTL, EMUCTL_FLTBRK, 0);
  board_set_bits(ports::SYSCTL, SYSCTL_CPURST, SYSCTL_CPURST);
}

void hold_monitor_begin() {
  board.save_b = board_shadow(ports::EMUCTL);
  board_set_bits(ports::EMUCTL, EMUCTL_FLTBRK, 0);
  board_set_bits(ports::SYSCTL, SYSCTL_ICERST, SYSCTL_ICERST);
}

namespace {

// The release half of a bracket: the board needs four long delays on each
// side of a reset release; the read of MBDATA discards whatever the reset
// left in the mailbox.
void hold_end(uint8_t reset_bit, uint8_t saved_emuctl) {
  for (int i = 0; i < 4; ++i) delay_long();
  board_set_bits(ports::SYSCTL, reset_bit, 0);
  board_write(ports::EMUCTL, saved_emuctl);
  board_read(ports::MBDATA);
  for (int i = 0; i < 4; ++i) delay_long();
}

}  // namespace

void hold_monitor_end() { hold_end(SYSCTL_ICERST, board.save_b); }
void hold_cpu_end() { hold_end(SYSCTL_CPURST, board.save_a); }

void cpu_reset_pulse() {
  hold_cpu_begin();
  hold_cpu_end();
}

void monitor_reset_pulse() {
  hold_monitor_begin();
  hold_monitor_end();
}

void configuration_begin() {
  hold_cpu_begin();
  hold_monitor_begin();
}

void configuration_end() {
  hold_monitor_end();
  hold_cpu_end();
}

// ---- clock and target power ----

void set_clock(uint8_t code) {
  configuration_begin();
  board_set_bits(ports::SYSCTL, SYSCTL_CLKSEL, static_cast<uint8_t>((code & 3) << SYSCTL_CLKSEL_SHIFT));
  configuration_end();
}

uint8_t clock_mode() {
  return static_cast<uint8_t>((board_shadow(ports::SYSCTL) & SYSCTL_CLKSEL) >> SYSCTL_CLKSEL_SHIFT);
}

bool target_powered() { return (board_read(ports::SYSSTAT) & SYSSTAT_TPWRON) != 0; }

void set_target_power_mode(bool on) {
  board_set_bits(ports::SYSCTL, SYSCTL_TPWR, on ? SYSCTL_TPWR : 0);
  cpu_reset_pulse();
}

bool poll_target_power(std::string& message) {
  bool now = target_powered();
  if (now == target_power) {
    message.clear();
    return true;
  }
  target_power = now;
  set_target_power_mode(now);
  message = now ? "** Target Power On and CPU Reset\n" : "** Target Power Off\n";
  return false;
}

// ---- bus timeout ----

bool timeout_occurred() { return (board_read(ports::SYSSTAT) & SYSSTAT_TOFLAG) != 0; }

void clear_timeout() {
  if (!(board_shadow(ports::SYSCTL) & SYSCTL_TOEN)) return;
  board_set_bits(ports::SYSCTL, SYSCTL_TOEN, SYSCTL_TOEN);
  board_set_bits(ports::SYSCTL, SYSCTL_TOEN, 0);
  board_set_bits(ports::SYSCTL, SYSCTL_TOEN, SYSCTL_TOEN);
}

bool mailbox_stalled() {
  // With the timeout generator on, a hung bus cycle ends by itself: one
  // series of polls is enough.
  if (board_shadow(ports::SYSCTL) & SYSCTL_TOEN) return false;
  if (board_hooks.wait_pass && board_hooks.wait_pass(MAILBOX_STALL_SLEEP_MS) == 1) return true;
  // ESC: force a bus timeout so that the monitor gets out of the cycle.
  board_set_bits(ports::SYSCTL, SYSCTL_TOEN, SYSCTL_TOEN);
  delay_medium();
  board_set_bits(ports::SYSCTL, SYSCTL_TOEN, 0);
  return false;
}

// ---- target pins ----

namespace {

bool pin_valid(int16_t pin) {
  if (pin >= 0 && pin < PIN_COUNT) return true;
  report_error(ERR_INTERNAL);
  return false;
}

}  // namespace

bool set_pin_disabled(int16_t pin, bool disabled) {
  if (!pin_valid(pin)) return false;
  if (pin <= PIN_BR) {
    uint8_t bit = static_cast<uint8_t>(1u << pin);
    board_set_bits(ports::PINEN, bit, disabled ? 0 : bit);
  } else if (pin < PIN_L7) {
    uint8_t bit = static_cast<uint8_t>(1u << (pin - PIN_L1));
    board_set_bits(ports::IRQDIS, bit, disabled ? bit : 0);
  } else {
    board_set_bits(ports::EMUCTL, EMUCTL_NMIEN, disabled ? 0 : EMUCTL_NMIEN);
  }
  return true;
}

bool pin_disabled(int16_t pin) {
  if (!pin_valid(pin)) return false;
  if (pin <= PIN_BR) return !(board_shadow(ports::PINEN) & (1u << pin));
  if (pin < PIN_L7) return (board_shadow(ports::IRQDIS) & (1u << (pin - PIN_L1))) != 0;
  return !(board_shadow(ports::EMUCTL) & EMUCTL_NMIEN);
}

bool pin_active(int16_t pin) {
  if (!pin_valid(pin)) return false;
  if (pin <= PIN_BR) return (board_read(ports::PINSTAT) & (1u << pin)) != 0;
  int level = pin - PIN_L1 + 1;
  return (board_read(ports::IPLSTAT) & 7) == 7 - level;
}

// ---- bus-cycle options ----

namespace {

struct OptionField {
  char letter;
  uint16_t port;
  uint8_t mask;
  uint8_t shift;
  bool inverted;  // the register bit is 0 when the option is enabled
};

constexpr OptionField option_fields[] = {
    {'A', ports::EMSEL, 0x08, 3, true},    {'B', ports::EMSEL, 0x04, 2, true},
    {'C', ports::EMSEL, 0x02, 1, false},   {'D', ports::EMSEL, 0x01, 0, true},
    {'E', ports::EMSEL, 0x10, 4, false},   {'F', ports::EMSEL, 0x20, 5, false},
    {'G', ports::EMSEL, 0x40, 6, false},   {'H', ports::EMUCTL, EMUCTL_FLTBRK, 6, false},
    {'I', ports::EMSEL, 0x80, 7, false},   {'J', ports::SYSCTL, SYSCTL_TOEN, 1, false},
    {'K', ports::WAITCTL, 0x07, 0, false}, {'L', ports::WAITCTL, 0xE0, 5, false},
};

const OptionField* find_option(char letter) {
  for (const OptionField& f : option_fields)
    if (f.letter == letter) return &f;
  report_error(ERR_INTERNAL);
  return nullptr;
}

uint8_t field_bits(const OptionField& f, uint8_t value) {
  uint8_t v = value;
  if (f.inverted) v = value ? 0 : 1;
  return static_cast<uint8_t>((v << f.shift) & f.mask);
}

}  // namespace

bool set_option(char letter, uint8_t value) {
  const OptionField* f = find_option(letter);
  if (!f) return false;
  if (f->letter == 'H') {
    // Written before the bracket so that the bracket saves and restores the
    // new fault-break setting.
    board_set_bits(ports::EMUCTL, f->mask, field_bits(*f, value));
    configuration_begin();
    configuration_end();
    return true;
  }
  configuration_begin();
  board_set_bits(f->port, f->mask, field_bits(*f, value));
  configuration_end();
  return true;
}

uint8_t option(char letter) {
  const OptionField* f = find_option(letter);
  if (!f) return 0;
  uint8_t v = static_cast<uint8_t>((board_shadow(f->port) & f->mask) >> f->shift);
  if (f->inverted) v = v ? 0 : 1;
  return v;
}

// ---- emulation control ----

bool is_running() { return (board_read(ports::EMUSTAT) & EMUSTAT_RUNNING) != 0; }

void stop_pulse() {
  board_set_bits(ports::EMUCTL, EMUCTL_STOPREQ, EMUCTL_STOPREQ);
  count_steps(10);
  board_set_bits(ports::EMUCTL, EMUCTL_STOPREQ, 0);
}

void set_step_mode(bool on) { board_set_bits(ports::EMUCTL, EMUCTL_STOPREQ, on ? EMUCTL_STOPREQ : 0); }

void wait_run_ack() { (void)board_poll(ports::EMUSTAT, EMUSTAT_RUNACK); }

void read_break_status_raw(uint8_t& emustat, uint8_t& brkstat) {
  emustat = board_read(ports::EMUSTAT);
  brkstat = board_read(ports::BRKSTAT);
}

void clear_break_latches() {
  board_set_bits(ports::EVLATCH, 0x0F, 0x00);
  board_set_bits(ports::EVLATCH, 0x0F, 0x0F);
  board_set_bits(ports::EVLATCH, 0x0F, 0x00);
  board_write(ports::RUNCLR2, 0);
  board_write(ports::RUNCLR1, 0);
}

void latch_bus_address(uint32_t& address, uint8_t& function_code) {
  board_set_bits(ports::EMUCTL, EMUCTL_ADRLATCH, EMUCTL_ADRLATCH);
  uint32_t a0 = board_read(ports::BUSADR0) & 0xFE;
  uint32_t a1 = board_read(ports::BUSADR1);
  uint32_t a2 = board_read(ports::BUSADR2);
  uint8_t fc = board_read(ports::BUSFC);
  board_set_bits(ports::EMUCTL, EMUCTL_ADRLATCH, 0);
  address = a0 + a1 * 0x100 + a2 * 0x10000;
  function_code = fc & 7;
}

void set_stub_mode(uint8_t mode) { board_set_bits(ports::STUBCTL, 0x03, mode); }

void arm_trace() { board_write(ports::TRARM, 0); }

// ---- mailbox ----

bool mb_send_command(uint8_t code) {
  if (!board_poll(ports::MBSTAT, MBSTAT_TXRDY)) return false;
  outp(ports::MBCTL, static_cast<uint8_t>(board_last_read(ports::MBSTAT) | MBCTL_COMMAND));
  outp(ports::MBDATA, code);
  return true;
}

namespace {

// The polls of board_poll after a first one that failed.
bool poll_on(uint16_t port, uint8_t mask) {
  for (int i = 1; i < POLL_LIMIT; ++i)
    if (board_read(port) & mask) return true;
  return false;
}

}  // namespace

// Each byte as board_poll and outp would send it; the backend makes the
// port accesses of a run of bytes in one call (port_send_polled). When a
// byte's first poll finds no TXRDY, the rest of its series and the stall
// waits follow as ever.
bool mb_send(const uint8_t* bytes, uint32_t count) {
  uint32_t i = 0;
  while (i < count) {
    uint8_t status = 0;
    const uint32_t sent =
        port_send_polled(ports::MBSTAT, MBSTAT_TXRDY, ports::MBDATA, bytes + i, count - i, status);
    board.last_read[slot(ports::MBSTAT)] = status;
    i += sent;
    if (i == count) break;
    bool ready = poll_on(ports::MBSTAT, MBSTAT_TXRDY);
    while (!ready) {
      if (!mailbox_stalled()) return false;
      ready = board_poll(ports::MBSTAT, MBSTAT_TXRDY);
    }
    outp(ports::MBDATA, bytes[i++]);
  }
  return true;
}

bool mb_receive_code(uint8_t& code) {
  if (!board_poll(ports::MBSTAT, MBSTAT_RXRDY)) return false;
  if (!(board_last_read(ports::MBSTAT) & MBSTAT_CMDMARK)) return false;
  code = inp(ports::MBDATA);
  return true;
}

// As mb_send: runs of data bytes through port_receive_polled, which stops at
// a poll without RXRDY or with CMDMARK.
bool mb_receive(uint8_t* buffer, uint32_t count) {
  uint32_t i = 0;
  while (i < count) {
    uint8_t status = 0;
    const uint32_t got = port_receive_polled(ports::MBSTAT, MBSTAT_RXRDY, MBSTAT_CMDMARK, ports::MBDATA,
                                             buffer + i, count - i, status);
    board.last_read[slot(ports::MBSTAT)] = status;
    i += got;
    if (i == count) break;
    bool arrived = (status & MBSTAT_RXRDY) != 0 || poll_on(ports::MBSTAT, MBSTAT_RXRDY);
    while (!arrived && mailbox_stalled()) arrived = board_poll(ports::MBSTAT, MBSTAT_RXRDY);
    if (!arrived || (board_last_read(ports::MBSTAT) & MBSTAT_CMDMARK)) return false;
    buffer[i++] = inp(ports::MBDATA);
  }
  return true;
}

// ---- start-up ----

bool control_init() {
  configuration_begin();
  board_set_bits(ports::SYSCTL, SYSCTL_TPWR | SYSCTL_TOEN, SYSCTL_TOEN);
  board_set_bits(ports::PINEN, 0x0F, 0x00);
  board_set_bits(ports::IRQDIS, 0x3F, 0x3F);
  board_write(ports::EMSEL, 0x08);
  board_set_bits(ports::WAITCTL, 0xE7, static_cast<uint8_t>(2 | (6 << 5)));
  board_set_bits(ports::SYSCTL, SYSCTL_CLKSEL, static_cast<uint8_t>(1 << SYSCTL_CLKSEL_SHIFT));
  configuration_end();
  clear_timeout();

  uint8_t reply[MONITOR_IDENT_SIZE] = {};
  if (!monitor_identify(reply)) {
    cpu_is_68010 = false;
    report_error(ERR_INTERNAL);
    return false;
  }
  cpu_is_68010 = reply[0] == 1;
  if (reply[0] > 1) report_error(ERR_INTERNAL);
  return true;
}

void emulation_init() {
  board_write(ports::EMUCTL, 0x78);
  board_set_bits(ports::STUBCTL, 0x03, 0);
}

void target_power_step() {
  target_power = target_powered();
  set_target_power_mode(target_power);
  // PIN ALL = EN (or DI): the order the PIN command sets them in.
  static const int16_t order[] = {PIN_RESET, PIN_BERR, PIN_BR, PIN_HALT, 4, 5, 6, 7, 8, 9, PIN_L7};
  for (int16_t pin : order) set_pin_disabled(pin, !target_power);
  if (target_power) set_clock(0);
}
