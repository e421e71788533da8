// The Board: the only place that touches the emulator board's ports and keeps
// the shadows of its write registers.
//
// Write registers cannot be read back, so every bit change is made in a
// shadow byte and then the whole shadow is written to the port. Every wait on
// a status bit polls at most POLL_LIMIT times. Nothing here prints (apart
// from the empty text the stall wait shows to notice an ESC); failures come
// back as false and the memory access layer turns them into error -40.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "target/board_ports.h"

constexpr int POLL_LIMIT = 10000;

struct Board {
  std::array<uint8_t, ports::COUNT> shadow{};     // last value written per write register
  std::array<uint8_t, ports::COUNT> last_read{};  // last value read per status port
  uint8_t save_a = 0;                             // EMUCTL saved by hold_cpu_begin
  uint8_t save_b = 0;                             // EMUCTL saved by hold_monitor_begin
};

extern Board board;
// The last TPWRON value seen (start-up step and poll_target_power).
extern bool target_power;
// Set once at start-up from the monitor's identification.
extern bool cpu_is_68010;

// What the board layer needs from the console.
struct BoardHooks {
  // One pass of a wait on the board (wait_pass, the default): sleeps up to
  // sleep_ms without spinning and returns 0 when the user pressed ESC or the
  // input has run out. mailbox_stalled calls it between two series of polls
  // so that the user can break a hung transfer; while it is null a stalled
  // transfer is broken at once.
  int16_t (*wait_pass)(int sleep_ms) = nullptr;
};
extern BoardHooks board_hooks;

// Back to the power-up state: all shadows 0, target_power and cpu_is_68010
// false (start-up and tests).
void board_reset_state();

// Register access through the shadows.
uint8_t board_read(uint16_t port);                               // inp and keep the status copy
uint8_t board_last_read(uint16_t port);                          // the status copy
uint8_t board_shadow(uint16_t port);                             // the shadow
void board_write(uint16_t port, uint8_t value);                  // set the shadow and write it
void board_set_bits(uint16_t port, uint8_t mask, uint8_t bits);  // read-modify-write the shadow
// Polls `port` until (value & mask) != 0, at most POLL_LIMIT times.
bool board_poll(uint16_t port, uint8_t mask);

// Register writes gathered for one backend call (port_write_list), for the
// long runs that program the analysis units' tables: board_list_write sets
// the shadow as board_write does and queues the write, board_list_send makes
// the queued writes in order (a full list sends itself). Between the first
// write queued and the send nothing else may reach the board.
struct BoardWriteList {
  static constexpr uint32_t CAPACITY = 4096;  // writes per backend call
  std::array<uint16_t, CAPACITY> ports;
  std::array<uint8_t, CAPACITY> values;
  uint32_t count = 0;
};
void board_list_send(BoardWriteList& list);
inline void board_list_write(BoardWriteList& list, uint16_t port, uint8_t value) {
  board.shadow[static_cast<size_t>(port - ports::FIRST) % ports::COUNT] = value;
  list.ports[list.count] = port;
  list.values[list.count] = value;
  if (++list.count == BoardWriteList::CAPACITY) board_list_send(list);
}

// Delays: counted busy loops of the basic unit (5 passes of 11 steps).
void delay_units(uint32_t units);
void delay_long();                 // 100 units
void delay_medium();               // 40 units
void delay_short();                // 2 units
void count_steps(uint32_t steps);  // a bare counting loop

// Reset brackets.
void hold_cpu_begin();
void hold_monitor_begin();
void hold_monitor_end();
void hold_cpu_end();
void cpu_reset_pulse();
void monitor_reset_pulse();
void configuration_begin();  // hold_cpu_begin, hold_monitor_begin
void configuration_end();    // hold_monitor_end, hold_cpu_end

// Clock and target power.
void set_clock(uint8_t code);
// The CLKSEL code from the shadow (named so as not to hide the C library's clock()).
uint8_t clock_mode();
bool target_powered();
void set_target_power_mode(bool on);
// False (with the message to print) when the target power changed.
bool poll_target_power(std::string& message);

// Bus timeout.
bool timeout_occurred();
void clear_timeout();
bool mailbox_stalled();

// Target pins. The four signal pins are numbered by their PINEN / PINSTAT bit.
enum BoardPin : int16_t {
  PIN_BERR = 0,
  PIN_RESET = 1,
  PIN_HALT = 2,
  PIN_BR = 3,
  PIN_L1 = 4,  // L1..L7 follow; L7 is NMI
  PIN_L7 = 10,
};
constexpr int16_t PIN_COUNT = 11;
inline int16_t pin_level(int16_t level) { return static_cast<int16_t>(PIN_L1 + level - 1); }

// Out-of-range pins and options are reported (-71) and refused.
bool set_pin_disabled(int16_t pin, bool disabled);
bool pin_disabled(int16_t pin);
bool pin_active(int16_t pin);

// Bus-cycle options by letter 'A'..'L' (value 1 = Enable for A-J, the
// number for K, the timeout code for L).
bool set_option(char letter, uint8_t value);
uint8_t option(char letter);

// Emulation control.
bool is_running();
void stop_pulse();
void set_step_mode(bool on);
void wait_run_ack();
void read_break_status_raw(uint8_t& emustat, uint8_t& brkstat);
void clear_break_latches();
void latch_bus_address(uint32_t& address, uint8_t& function_code);
void set_stub_mode(uint8_t mode);
void arm_trace();

// Mailbox.
bool mb_send_command(uint8_t code);
bool mb_send(const uint8_t* bytes, uint32_t count);
bool mb_receive_code(uint8_t& code);
bool mb_receive(uint8_t* buffer, uint32_t count);

// Start-up steps of the control and emulation units. control_init returns
// false when the monitor does not answer its identification.
bool control_init();
void emulation_init();
// The target-power and pin step: the pins follow the power (PIN ALL = EN or
// DI) and a powered target supplies the clock.
void target_power_step();
