// A port-level stand-in of the emulator board for the target tests: the
// smallest board that answers the host's handshakes. It keeps a log of every
// port access, a tiny native monitor (memory through a map RAM, registers,
// identification, run), the target power and pin status bits, and knobs to
// make the board stall, stop answering or fail a bus cycle.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

struct PortAccess {
  bool write;
  uint16_t port;
  uint8_t value;
};

struct FakeBoard {
  // Port log.
  bool logging = true;
  std::vector<PortAccess> log;
  uint64_t spin_steps = 0;

  // Status bits.
  bool powered = true;
  bool timeout_flag = false;
  uint8_t pinstat = 0x0F;
  uint8_t iplstat = 7;
  uint8_t brkstat = 0;
  bool running = false;
  bool run_ack = false;
  int stop_pulses = 0;
  int runs = 0;

  // Mailbox.
  bool answering = true;   // false: the monitor never takes a byte
  int tx_stall_reads = 0;  // MBSTAT reads that still show TXRDY clear
  bool stall_rx_forever = false;
  int answer_bytes_left = -1;                    // >= 0: stop sending after that many bytes
  bool mark_data = false;                        // send read data with the command mark (a confused monitor)
  std::deque<std::pair<uint8_t, bool>> to_host;  // byte, command mark
  std::vector<uint8_t> from_host;
  bool collecting = false;
  bool next_is_command = false;
  int transactions = 0;
  std::vector<uint8_t> commands;  // command codes received

  // Monitor.
  uint8_t cpu_type = 0;
  std::string firmware = "THE MARLIN ICE Monitor Version 1.3";
  int emulation_kb = 512;
  std::vector<uint8_t> emulation = std::vector<uint8_t>(512 * 1024, 0);
  std::vector<uint8_t> target = std::vector<uint8_t>(1024 * 1024, 0);
  std::array<std::array<uint8_t, 4096>, 4> map_attr{};  // by select 0 UD 1 UP 2 SD 3 SP
  std::array<std::array<uint8_t, 4096>, 4> map_block{};
  uint8_t map_pgl = 0, map_pgh = 0, map_blk = 0;
  std::array<uint32_t, 33> regs{};
  uint32_t fail_address = 0xFFFFFFFF;  // the bus cycle here fails with fail_status
  uint8_t fail_status = 0;

  // Write-register values as last written (what the board latched).
  std::array<uint8_t, 0xD0> latched{};

  // Helpers for the tests.
  std::vector<PortAccess> writes_to(uint16_t port) const;
  int reads_of(uint16_t port) const;
  void clear_log() { log.clear(); }
};

extern FakeBoard fake;

// Resets the stand-in and the host's board state and installs it as the port
// backend.
void install_fake_board();
// Sets every page of every space to one attribute (map RAM only).
void fake_map_all(uint8_t attribute);
