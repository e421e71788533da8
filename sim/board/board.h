// The simulated emulator board as the host's port backend sees it.
//
// The host reaches the board only through byte-wide I/O ports 0x100-0x1CF.
// `board_in` and `board_out` are the whole port interface; a port the board
// does not decode reads 0xFF and ignores writes.  Before the first port access
// the backend fills a `BoardConfig` and calls `board_init` (power-up).
//
// Time on the board is simulated and counted in CPU clocks.  It advances by
// a fixed amount per port access (an ISA cycle, about 1 us), by `board_delay`
// when the host runs one of its delay loops, and by `board_idle` when the host
// waits for a key.  Nothing else moves it, so a scripted session is
// deterministic.
#pragma once

#include <cstdint>
#include <string>

enum BoardPace : uint8_t {
  PACE_REALTIME = 0,  // an idle wait advances time by the wall-clock time that passed
  PACE_FAST = 1,      // an idle wait advances time by a fixed slice
};

struct BoardConfig {
  int cpu_model = 68000;    // 68000 or 68010
  int emulation_kb = 512;   // installed emulation memory, 0..512 KB in 64 KB groups
  std::string target_file;  // target model file; empty = the default target
  BoardPace pace = PACE_FAST;
};

// Power-up: builds the board from the configuration.  Returns non-zero on
// success.  On failure (bad CPU model, memory size out of range, a target
// model file that cannot be read or is malformed) returns 0 and, when `error`
// is given, stores a one-line text there; for a malformed target model file
// the text names the file and the line.
uint16_t board_init(const BoardConfig& config, std::string* error = nullptr);

// One host port read / write (ports are 16-bit ISA addresses).
uint8_t board_in(uint16_t port);
void board_out(uint16_t port, uint8_t value);

// A run of the host's polled mailbox transfer in one call: for each byte one
// read of `status_port`, then, when it shows a bit of `ready`, one write of
// the byte to `data_port`; it stops after the first status read without a
// ready bit. Returns the bytes written, `status` the last status read. The
// board takes every one of these accesses as board_in and board_out would,
// in the same order with the same time passing; a run of plain data into
// the monitor's write is handled without a call per access.
uint32_t board_out_polled(uint16_t status_port, uint8_t ready, uint16_t data_port, const uint8_t* bytes,
                          uint32_t count, uint8_t& status);
// The other way: for each byte one read of `status_port`, then, when it
// shows a bit of `ready` and none of `refuse`, one read of `data_port`.
uint32_t board_in_polled(uint16_t status_port, uint8_t ready, uint8_t refuse, uint16_t data_port,
                         uint8_t* bytes, uint32_t count, uint8_t& status);

// A list of `count` writes in one call: values[i] to ports[i], in order. The
// board takes each as board_out would, with the same time passing; a run of
// writes to the analysis units' index, select and table ports is applied at
// once when nothing can happen between them (the CPU stopped, no interrupt
// source due).
void board_out_list(const uint16_t* ports, const uint8_t* values, uint32_t count);

// The host waits idle (for a key) and `wall_us` microseconds of wall-clock
// time passed.  In realtime pace simulated time advances by that much (at
// most 100 ms per call); in fast pace by a fixed 10 ms slice whatever was
// passed.  The user program runs for that time.
void board_idle(uint64_t wall_us);

// One of the host's delay loops: simulated time advances by `us`
// microseconds whatever the pace.
void board_delay(uint64_t us);

// The user switches the target's power on or off (what TPWRON shows; an
// unpowered target has no memory, no interrupts and no clock).
void board_target_power(bool on);

// Simulated time in CPU clocks since power-up, and the current CPU clock.
uint64_t board_now();
uint32_t board_clock_hz();
