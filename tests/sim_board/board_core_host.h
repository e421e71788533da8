// A small stand-in for the host side of the board: it drives the simulated
// board only through its ports, with the shadow registers, bounded polls,
// reset brackets and mailbox handshake the host software uses.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/board/board.h"

#include <gtest/gtest.h>

namespace board_test {

constexpr int POLL_LIMIT = 10000;

struct Host {
  uint8_t sysctl = 0, pinen = 0, irqdis = 0, emsel = 0, waitctl = 0, emuctl = 0, stubctl = 0;
  uint8_t emuctl_save_a = 0, emuctl_save_b = 0;
  uint8_t last_mbstat = 0;

  uint8_t in(uint16_t p) { return board_in(p); }
  void out(uint16_t p, uint8_t v) { board_out(p, v); }
  void delay_long() { board_delay(100); }

  // --- resets ---------------------------------------------------------------
  void hold_cpu_begin() {
    emuctl_save_a = emuctl;
    emuctl &= uint8_t(~0x40);
    out(0x110, emuctl);
    sysctl |= 0x08;
    out(0x100, sysctl);
  }
  void hold_monitor_begin() {
    emuctl_save_b = emuctl;
    emuctl &= uint8_t(~0x40);
    out(0x110, emuctl);
    sysctl |= 0x04;
    out(0x100, sysctl);
  }
  void hold_end(uint8_t bit, uint8_t saved) {
    for (int i = 0; i < 4; ++i) delay_long();
    sysctl &= uint8_t(~bit);
    out(0x100, sysctl);
    emuctl = saved;
    out(0x110, emuctl);
    (void)in(0x130);
    for (int i = 0; i < 4; ++i) delay_long();
  }
  void hold_monitor_end() { hold_end(0x04, emuctl_save_b); }
  void hold_cpu_end() { hold_end(0x08, emuctl_save_a); }
  void cpu_reset_pulse() {
    hold_cpu_begin();
    hold_cpu_end();
  }
  void clear_timeout() {
    if (!(sysctl & 0x02)) return;
    out(0x100, sysctl | 0x02);
    out(0x100, sysctl & uint8_t(~0x02));
    out(0x100, sysctl | 0x02);
  }
  // A configuration change: the write happens inside both reset holds.
  template <class F>
  void configure(F&& change) {
    hold_cpu_begin();
    hold_monitor_begin();
    change();
    hold_monitor_end();
    hold_cpu_end();
  }

  // The host's start-up of the control and emulation units (without the
  // identification step) and of the map (size probe, then all pages US).
  void control_init() {
    hold_cpu_begin();
    hold_monitor_begin();
    sysctl = uint8_t((sysctl & ~0x01) | 0x02);
    out(0x100, sysctl);
    pinen = 0;
    out(0x101, pinen);
    irqdis = 0x3F;
    out(0x102, irqdis);
    emsel = 0x08;
    out(0x103, emsel);
    waitctl = uint8_t(2 | 6 << 5);
    out(0x104, waitctl);
    sysctl = uint8_t((sysctl & 0x3F) | 1 << 6);
    out(0x100, sysctl);
    hold_monitor_end();
    hold_cpu_end();
    clear_timeout();
  }
  void emulation_init() {
    emuctl = 0x78;
    out(0x110, emuctl);
    stubctl = 0;
    out(0x111, stubctl);
  }

  // --- mailbox ----------------------------------------------------------------
  bool poll_status(uint8_t bit) {
    for (int i = 0; i < POLL_LIMIT; ++i) {
      last_mbstat = in(0x131);
      if (last_mbstat & bit) return true;
    }
    return false;
  }
  bool send_command(uint8_t code) {
    if (!poll_status(0x01)) return false;
    out(0x131, last_mbstat | 0x02);
    out(0x130, code);
    return true;
  }
  bool send(const std::vector<uint8_t>& bytes) {
    for (uint8_t v : bytes) {
      if (!poll_status(0x01)) return false;
      out(0x130, v);
    }
    return true;
  }
  bool receive_code(uint8_t& code) {
    if (!poll_status(0x04)) return false;
    if (!(last_mbstat & 0x02)) return false;
    code = in(0x130);
    return true;
  }
  bool receive(std::vector<uint8_t>& bytes, size_t n) {
    bytes.clear();
    for (size_t i = 0; i < n; ++i) {
      if (!poll_status(0x04)) return false;
      if (last_mbstat & 0x02) return false;
      bytes.push_back(in(0x130));
    }
    return true;
  }

  static void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
  }
  static uint32_t get32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
  }

  // --- monitor transactions ------------------------------------------------------
  // Reads `count` bytes in units of `unit` (1, 2, 4).  Returns the status
  // byte, or -1 when the transaction failed.  `data` holds the bytes as
  // they came (each unit least significant byte first).
  int read_memory(uint8_t space, uint32_t address, uint32_t count, uint8_t unit, std::vector<uint8_t>& data,
                  uint32_t& next) {
    uint8_t code = unit == 1 ? 0x20 : unit == 2 ? 0x22 : 0x24;
    std::vector<uint8_t> req{space};
    put32(req, address);
    put32(req, count);
    if (!send_command(code) || !send(req)) return -1;
    if (!receive(data, count)) return -1;
    uint8_t reply = 0;
    if (!receive_code(reply) || reply != code) return -1;
    std::vector<uint8_t> f;
    if (!receive(f, 5)) return -1;
    next = get32(f, 1);
    return f[0];
  }
  int write_memory(uint8_t space, uint32_t address, const std::vector<uint8_t>& data, uint8_t unit,
                   uint32_t& next, uint16_t verify = 1) {
    uint8_t code = unit == 1 ? 0x21 : unit == 2 ? 0x23 : 0x25;
    std::vector<uint8_t> req{space};
    put32(req, address);
    put32(req, uint32_t(data.size()));
    req.push_back(uint8_t(verify));
    req.push_back(uint8_t(verify >> 8));
    if (!send_command(code) || !send(req) || !send(data)) return -1;
    uint8_t reply = 0;
    if (!receive_code(reply) || reply != code) return -1;
    std::vector<uint8_t> f;
    if (!receive(f, 5)) return -1;
    next = get32(f, 1);
    return f[0];
  }
  // Big-endian target words, for writing programs.
  int write_words(uint8_t space, uint32_t address, const std::vector<uint16_t>& words) {
    std::vector<uint8_t> d;
    for (uint16_t w : words) {
      d.push_back(uint8_t(w));
      d.push_back(uint8_t(w >> 8));
    }
    uint32_t next = 0;
    return write_memory(space, address, d, 2, next);
  }
  uint16_t read_word(uint8_t space, uint32_t address, int* status = nullptr) {
    std::vector<uint8_t> d;
    uint32_t next = 0;
    int s = read_memory(space, address, 2, 2, d, next);
    if (status) *status = s;
    return d.size() == 2 ? uint16_t(d[0] | d[1] << 8) : 0;
  }
  bool read_register(uint8_t id, uint32_t& value) {
    if (!send_command(0x40) || !send({id})) return false;
    uint8_t reply = 0;
    if (!receive_code(reply) || reply != 0x40) return false;
    std::vector<uint8_t> f;
    if (!receive(f, 4)) return false;
    value = get32(f, 0);
    return true;
  }
  uint32_t reg(uint8_t id) {
    uint32_t v = 0xDEADBEEF;
    read_register(id, v);
    return v;
  }
  bool write_register(uint8_t id, uint32_t value) {
    std::vector<uint8_t> req{id};
    put32(req, value);
    if (!send_command(0x41) || !send(req)) return false;
    uint8_t reply = 0;
    return receive_code(reply) && reply == 0x41;
  }
  bool simple(uint8_t code) {
    if (!send_command(code)) return false;
    uint8_t reply = 0;
    return receive_code(reply) && reply == code;
  }
  bool identify(std::vector<uint8_t>& ident) {
    if (!send_command(0x02)) return false;
    uint8_t reply = 0;
    if (!receive_code(reply) || reply != 0x02) return false;
    return receive(ident, 50);
  }

  // --- map --------------------------------------------------------------------------
  // space select: 0 UD, 1 UP, 2 SD, 3 SP
  void map_entry(uint16_t page, uint8_t select, uint8_t attr, uint8_t block) {
    out(0x140, 1);
    out(0x141, uint8_t(page));
    out(0x142, uint8_t(((page >> 8) & 0x0F) | select << 4));
    out(0x143, block);
    out(0x144, attr);
    out(0x140, 0);
  }
  // Pages [first, first+n) in all four spaces, blocks from `block` on.
  void map_all(uint16_t first, uint16_t n, uint8_t attr, uint8_t block = 0) {
    for (uint16_t p = first; p < first + n; ++p)
      for (uint8_t s = 0; s < 4; ++s) map_entry(p, s, attr, uint8_t(block + (p - first)));
  }
  // The host's size probe: returns the emulation memory in KB.
  int probe_kb() {
    for (uint16_t p = 0; p < 128; ++p) map_entry(p, 2, 2, uint8_t(p));
    int max_block = -1;
    for (uint32_t n = 0; n < 8; ++n) {
      uint32_t a = n * 0x10000 + 0xFFFE;
      int s = 0;
      uint16_t saved = read_word(5, a, &s);
      if (s != 0) break;
      bool ok = true;
      for (uint16_t pat : {0x0000, 0x5555, 0xAAAA, 0xFFFF})
        if (write_words(5, a, {pat}) != 0) ok = false;
      if (!ok) {
        cpu_reset_pulse();
        clear_timeout();
        break;
      }
      if (write_words(5, a, {saved}) != 0) break;
      max_block += 16;
    }
    cpu_reset_pulse();
    clear_timeout();
    return (max_block + 1) * 4;
  }

  // --- run control ------------------------------------------------------------------
  bool is_running() { return (in(0x114) & 0x80) != 0; }
  bool start_run() {
    out(0x11A, 0);
    out(0x11A, 0x0F);
    out(0x11A, 0);
    out(0x120, 0);
    out(0x11F, 0);
    if (!simple(0x01)) return false;
    for (int i = 0; i < POLL_LIMIT; ++i)
      if (in(0x114) & 0x40) break;
    return true;
  }
  // Lets the program run for about `us` microseconds of board time.
  void run_for(uint64_t us) { board_delay(us); }
  bool wait_stopped() {
    for (int i = 0; i < POLL_LIMIT; ++i)
      if (!is_running()) return true;
    return false;
  }
  void stop_pulse() {
    emuctl |= 0x04;
    out(0x110, emuctl);
    emuctl &= uint8_t(~0x04);
    out(0x110, emuctl);
  }
  void set_step_mode(bool on) {
    emuctl = on ? uint8_t(emuctl | 0x04) : uint8_t(emuctl & ~0x04);
    out(0x110, emuctl);
  }
};

// A file name in the test's temporary directory that no other test process
// uses at the same time (the cases of one suite run in parallel, and other
// checkouts run the same suite). They go when the process ends.
inline std::string scratch_path(const std::string& name) {
  struct Scratch {
    std::vector<std::string> paths;
    ~Scratch() {
      std::error_code ignored;
      for (const std::string& p : paths) std::filesystem::remove_all(p, ignored);
    }
  };
  static Scratch scratch;
  scratch.paths.push_back(::testing::TempDir() + name + "." + std::to_string(getpid()));
  return scratch.paths.back();
}

// Powers the board up and runs the host's start-up of the control and
// emulation units.  `target_text`, when given, is written to a model file.
inline bool power_up(Host& h, int emulation_kb = 512, int cpu = 68000, const std::string& target_file = "") {
  BoardConfig c;
  c.cpu_model = cpu;
  c.emulation_kb = emulation_kb;
  c.target_file = target_file;
  c.pace = PACE_FAST;
  std::string err;
  if (!board_init(c, &err)) return false;
  h = Host{};
  h.control_init();
  h.emulation_init();
  return true;
}

}  // namespace board_test
