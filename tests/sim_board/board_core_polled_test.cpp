// The polled transfers (board_out_polled, board_in_polled) against the same
// port accesses made one by one: a board driven either way must end in the
// same state, with the same simulated time passed, the same memory and the
// same replies, whichever path the board took inside.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/sim_board/board_core_host.h"

using board_test::Host;

namespace {

constexpr uint8_t MBSTAT_TXRDY = 0x01;
constexpr uint8_t MBSTAT_CMDMARK = 0x02;
constexpr uint8_t MBSTAT_RXRDY = 0x04;

// What a transfer left behind.
struct Outcome {
  int status = -1;
  uint32_t next = 0;
  uint64_t now = 0;
  std::vector<uint8_t> memory;  // read back afterwards, one by one
  bool operator==(const Outcome&) const = default;
};

struct Scenario {
  const char* name;
  const char* model;  // target model text, empty: the default target
  bool emulation;     // the first 64 KB mapped RW to emulation memory
  uint8_t space;
  uint32_t address;
  uint32_t count;
  uint16_t verify;
  bool target_clock = false;  // CLOCK 0: the target's clock, here one with a fraction of a clock per us
};

const Scenario scenarios[] = {
    {"emulation memory", "", true, 6, 0x0100, 3000, 1},
    {"across pages of emulation memory", "", true, 6, 0x0F80, 9000, 1},
    {"target RAM without verify", "", false, 5, 0x2001, 5000, 0},
    {"target ROM: the verify fails", "power on\nrom 0 64K\n", false, 6, 0x0010, 300, 1},
    {"an interrupt comes due on the way", "power on\nram 0 1M\ninterrupt 2 700\n", false, 6, 0x0400, 4000, 1},
    {"the end of the target's memory", "power on\nram 0 8K\n", false, 6, 0x1F00, 600, 1},
    {"a clock of 7.373 MHz", "power on\nclock 7.373\nram 0 1M\n", false, 6, 0x0400, 3001, 1, true},
};

std::vector<uint8_t> pattern(uint32_t count) {
  std::mt19937 rng(2024);
  std::vector<uint8_t> v(count);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// Powers the board up for the scenario (a model file written for it).
bool start(Host& h, const Scenario& s) {
  std::string model;
  if (s.model[0] != '\0') {
    model = board_test::scratch_path("polled_model.txt");
    std::ofstream(model) << s.model;
  }
  const bool up = board_test::power_up(h, 512, 68000, model);
  if (!model.empty()) std::remove(model.c_str());  // read at power-up
  if (!up) return false;
  if (s.emulation) h.map_all(0, 16, 2, 0);
  if (s.target_clock)
    h.configure([&h] {
      h.sysctl &= 0x3F;
      h.out(0x100, h.sysctl);
    });
  return true;
}

// The request of a byte write: space, address, count and verify word.
std::vector<uint8_t> write_request(const Scenario& s) {
  std::vector<uint8_t> req{s.space};
  Host::put32(req, s.address);
  Host::put32(req, s.count);
  req.push_back(uint8_t(s.verify));
  req.push_back(uint8_t(s.verify >> 8));
  return req;
}

// The request of a byte write, sent as the host sends it.
bool send_request(Host& h, const Scenario& s) { return h.send_command(0x21) && h.send(write_request(s)); }

bool finish(Host& h, Outcome& o) {
  uint8_t reply = 0;
  std::vector<uint8_t> f;
  if (!h.receive_code(reply) || reply != 0x21 || !h.receive(f, 5)) return false;
  o.status = f[0];
  o.next = Host::get32(f, 1);
  return true;
}

// Bytes to the monitor through board_out_polled, each byte it leaves made
// one by one, as the host's mb_send does.
void send_polled(Host& h, const std::vector<uint8_t>& data) {
  uint32_t sent = 0;
  while (sent < data.size()) {
    uint8_t status = 0;
    sent += board_out_polled(0x131, MBSTAT_TXRDY, 0x130, data.data() + sent, uint32_t(data.size()) - sent,
                             status);
    if (sent < data.size()) {
      EXPECT_TRUE(h.poll_status(MBSTAT_TXRDY));
      h.out(0x130, data[sent++]);
    }
  }
}

// The request of a byte write through board_out_polled.
bool send_request_polled(Host& h, const Scenario& s) {
  if (!h.send_command(0x21)) return false;
  send_polled(h, write_request(s));
  return true;
}

// Reads the written range back through polled reads of `chunk` bytes, or
// access by access when `polled` is false, and notes the time at the end.
void read_back(Host& h, const Scenario& s, bool polled, Outcome& o) {
  o.memory.clear();
  for (uint32_t at = 0; at < s.count; at += 1000) {
    const uint32_t n = std::min<uint32_t>(1000, s.count - at);
    std::vector<uint8_t> req{s.space};
    Host::put32(req, s.address + at);
    Host::put32(req, n);
    ASSERT_TRUE(h.send_command(0x20));
    if (polled) {
      send_polled(h, req);
    } else {
      ASSERT_TRUE(h.send(req));
    }
    std::vector<uint8_t> data(n);
    if (polled) {
      uint32_t got = 0;
      while (got < n) {
        uint8_t status = 0;
        got +=
            board_in_polled(0x131, MBSTAT_RXRDY, MBSTAT_CMDMARK, 0x130, data.data() + got, n - got, status);
        if (got < n) {
          ASSERT_TRUE(h.poll_status(MBSTAT_RXRDY));
          ASSERT_FALSE(h.last_mbstat & MBSTAT_CMDMARK);
          data[got++] = h.in(0x130);
        }
      }
    } else {
      ASSERT_TRUE(h.receive(data, n));
    }
    uint8_t reply = 0;
    std::vector<uint8_t> f;
    ASSERT_TRUE(h.receive_code(reply) && reply == 0x20 && h.receive(f, 5));
    o.memory.insert(o.memory.end(), data.begin(), data.end());
  }
  o.now = board_now();
}

Outcome one_by_one(const Scenario& s, const std::vector<uint8_t>& data) {
  Host h;
  Outcome o;
  EXPECT_TRUE(start(h, s));
  EXPECT_TRUE(send_request(h, s) && h.send(data));
  EXPECT_TRUE(finish(h, o));
  read_back(h, s, false, o);
  return o;
}

Outcome polled(const Scenario& s, const std::vector<uint8_t>& data) {
  Host h;
  Outcome o;
  EXPECT_TRUE(start(h, s));
  EXPECT_TRUE(send_request_polled(h, s));
  send_polled(h, data);
  EXPECT_TRUE(finish(h, o));
  read_back(h, s, true, o);
  return o;
}

TEST(PolledTransfer, EndsAsTheSameAccessesMadeOneByOne) {
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    const std::vector<uint8_t> data = pattern(s.count);
    const Outcome a = one_by_one(s, data);
    const Outcome b = polled(s, data);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.next, b.next);
    EXPECT_EQ(a.now, b.now) << "the same simulated time passes";
    EXPECT_EQ(a.memory, b.memory);
  }
}

TEST(PolledTransfer, TheScenariosReachEveryOutcome) {
  // The table shows what it claims: plain success, a verify failure, and a
  // write that runs past the end of the target's memory.
  const Outcome ok = one_by_one(scenarios[0], pattern(scenarios[0].count));
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.memory, pattern(scenarios[0].count));
  EXPECT_EQ(one_by_one(scenarios[3], pattern(scenarios[3].count)).status, 2);
  EXPECT_EQ(one_by_one(scenarios[5], pattern(scenarios[5].count)).status, 1);
}

TEST(PolledTransfer, StopsAtTheFirstStatusWithoutTheReadyBit) {
  Host h;
  ASSERT_TRUE(board_test::power_up(h));
  h.hold_cpu_begin();  // the monitor's CPU is held: no TXRDY
  const uint64_t before = board_now();
  const uint8_t bytes[3] = {1, 2, 3};
  uint8_t status = 0xFF;
  EXPECT_EQ(board_out_polled(0x131, MBSTAT_TXRDY, 0x130, bytes, 3, status), 0u);
  EXPECT_FALSE(status & MBSTAT_TXRDY);
  uint8_t in[3];
  EXPECT_EQ(board_in_polled(0x131, MBSTAT_RXRDY, MBSTAT_CMDMARK, 0x130, in, 3, status), 0u);
  // One status read each, nothing more: two accesses of 1 us at 10 MHz.
  EXPECT_EQ(board_now() - before, 20u);
}

}  // namespace
