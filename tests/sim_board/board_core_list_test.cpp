// A list of port writes (board_out_list) against the same writes made one by
// one with board_out: the analysis units' tables, latches and derived masks
// and the simulated time must end the same, whichever path the board took
// for a run of table writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sim/board/analysis/analysis.h"
#include "sim/board/analysis/analysis_units.h"
#include "tests/sim_board/board_core_host.h"

using board_test::Host;

namespace {

struct Write {
  uint16_t port;
  uint8_t value;
};

// What the writes leave behind in the units they reach, and the time.
struct Outcome {
  std::unique_ptr<EventChannels> ch = std::make_unique<EventChannels>();
  std::unique_ptr<CoverageUnit> cov = std::make_unique<CoverageUnit>();
  bool masks_stale = false;
  bool slow_path = false;
  uint64_t now = 0;
};

Outcome take() {
  Outcome o;
  *o.ch = g_analysis.ch;
  *o.cov = g_analysis.cov;
  o.masks_stale = g_analysis.masks_stale;
  o.slow_path = g_analysis.slow_path;
  o.now = board_now();
  return o;
}

void expect_same(const Outcome& a, const Outcome& b) {
  const EventChannels& x = *a.ch;
  const EventChannels& y = *b.ch;
  EXPECT_TRUE(x.address_map == y.address_map);
  EXPECT_TRUE(x.page_table == y.page_table);
  EXPECT_TRUE(x.data_table == y.data_table);
  EXPECT_TRUE(x.qualifier_table == y.qualifier_table);
  EXPECT_TRUE(x.qualifier_ok == y.qualifier_ok);
  EXPECT_EQ(x.address_index, y.address_index);
  EXPECT_EQ(x.page_index, y.page_index);
  EXPECT_EQ(x.data_index, y.data_index);
  EXPECT_EQ(x.qualifier_index, y.qualifier_index);
  EXPECT_EQ(x.select, y.select);
  EXPECT_EQ(x.data_any, y.data_any);
  EXPECT_EQ(x.program_port, y.program_port);
  EXPECT_EQ(x.size_modes, y.size_modes);
  EXPECT_EQ(x.static_ok, y.static_ok);
  EXPECT_EQ(x.size_ok, y.size_ok);
  const CoverageUnit& c = *a.cov;
  const CoverageUnit& d = *b.cov;
  EXPECT_TRUE(c.status_table == d.status_table);
  EXPECT_TRUE(c.status_ok == d.status_ok);
  EXPECT_TRUE(c.unit_map == d.unit_map);
  EXPECT_TRUE(c.memory == d.memory);
  EXPECT_EQ(c.status_index, d.status_index);
  EXPECT_EQ(c.mem_address, d.mem_address);
  EXPECT_EQ(c.map_page, d.map_page);
  EXPECT_EQ(c.map_fc, d.map_fc);
  EXPECT_EQ(c.control, d.control);
  EXPECT_EQ(a.masks_stale, b.masks_stale);
  EXPECT_EQ(a.slow_path, b.slow_path);
  EXPECT_EQ(a.now, b.now) << "the same simulated time passes";
}

// Writes in stretches of one kind: the channels' index, select and bit
// ports, the coverage unit's ports with its control register now and then,
// or a mixture with ports that open and close programming, change the masks
// or belong to no table. Values are random, so several tables may be
// selected at once and programming opens and closes on the way.
std::vector<Write> writes(uint32_t seed, uint32_t count) {
  std::mt19937 rng(seed);
  auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  const uint16_t others[] = {PORT_EV_PROGRAM,  PORT_EV_SIZE_MODE, PORT_EV_DATA_COMPARE,   PORT_EVLATCH,
                             PORT_EV_SEQUENCE, PORT_COV_CONTROL,  PORT_EV_IGNORE_EXTERNAL};
  std::vector<Write> w;
  while (w.size() < count) {
    const uint32_t kind = pick(3);
    const uint32_t length = 1 + pick(3000);
    for (uint32_t i = 0; i < length && w.size() < count; ++i) {
      uint16_t port = 0;
      if (kind == 0)
        port = static_cast<uint16_t>(PORT_EV_ADDRESS_L + pick(PORT_EV_TABLE_BIT - PORT_EV_ADDRESS_L + 1));
      else if (kind == 1)
        port = static_cast<uint16_t>(PORT_COV_STATUS_INDEX + pick(PORT_COV_MAP - PORT_COV_STATUS_INDEX + 1));
      else
        port = pick(4) == 0 ? others[pick(sizeof others / sizeof others[0])]
                            : static_cast<uint16_t>(PORT_EV_ADDRESS_L + pick(11));
      // Programming stays open most of the time, so that the bits land.
      uint8_t value = static_cast<uint8_t>(rng());
      if (port == PORT_EV_PROGRAM) value = static_cast<uint8_t>(pick(4) != 0);
      if (port == PORT_COV_CONTROL) value = static_cast<uint8_t>((pick(4) != 0 ? 0x80 : 0) | (value & 0x0F));
      w.push_back({port, value});
    }
  }
  return w;
}

struct Scenario {
  const char* name;
  const char* model;          // target model text, empty: the default target
  bool target_clock = false;  // CLOCK 0: the target's clock
};

const Scenario scenarios[] = {
    {"the default target", ""},
    {"an interrupt comes due on the way", "power on\nram 0 1M\ninterrupt 2 700\n"},
    {"a clock of 7.373 MHz", "power on\nclock 7.373\nram 0 1M\n", true},
};

void start(Host& h, const Scenario& s) {
  std::string model;
  if (s.model[0] != '\0') {
    model = board_test::scratch_path("list_model.txt");
    std::ofstream(model) << s.model;
  }
  const bool up = board_test::power_up(h, 512, 68000, model);
  if (!model.empty()) std::remove(model.c_str());  // read at power-up
  ASSERT_TRUE(up);
  if (s.target_clock)
    h.configure([&h] {
      h.sysctl &= 0x3F;
      h.out(0x100, h.sysctl);
    });
  // Both units open for programming to begin with.
  h.out(PORT_EV_PROGRAM, 1);
  h.out(PORT_COV_CONTROL, 0x80);
}

Outcome one_by_one(const Scenario& s, const std::vector<Write>& w) {
  Host h;
  start(h, s);
  for (const Write& x : w) board_out(x.port, x.value);
  return take();
}

// The writes in lists of the lengths `chunk` gives.
template <class F>
Outcome as_lists(const Scenario& s, const std::vector<Write>& w, F chunk) {
  Host h;
  start(h, s);
  std::vector<uint16_t> ports;
  std::vector<uint8_t> values;
  for (const Write& x : w) {
    ports.push_back(x.port);
    values.push_back(x.value);
  }
  for (size_t at = 0; at < w.size();) {
    const size_t n = std::min<size_t>(chunk(), w.size() - at);
    board_out_list(ports.data() + at, values.data() + at, static_cast<uint32_t>(n));
    at += n;
  }
  return take();
}

TEST(PortWriteList, EndsAsTheSameWritesMadeOneByOne) {
  for (const Scenario& s : scenarios) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(s.name) + ", seed " + std::to_string(seed));
      const std::vector<Write> w = writes(seed, 40000);
      const Outcome single = one_by_one(s, w);
      expect_same(single, as_lists(s, w, [] { return size_t{40000}; }));
      std::mt19937 rng(seed);
      expect_same(single, as_lists(s, w, [&rng] { return size_t{1 + rng() % 5000}; }));
    }
  }
}

TEST(PortWriteList, TheWritesProgramTheTablesAndTakeTheirTime) {
  // The comparison above compares something: the writes fill tables, and a
  // list passes one microsecond per write (10 clocks at the 10 MHz clock).
  const Scenario& s = scenarios[0];
  const uint64_t before = one_by_one(s, {}).now;
  const std::vector<Write> w = writes(1, 40000);
  const Outcome o = as_lists(s, w, [] { return size_t{4096}; });
  EXPECT_EQ(o.now - before, 10u * w.size());
  uint32_t address_bits = 0, coverage_words = 0;
  for (uint8_t e : o.ch->address_map) address_bits += e != 0;
  for (uint16_t e : o.cov->memory) coverage_words += e != 0;
  EXPECT_GT(address_bits, 100u);
  EXPECT_GT(coverage_words, 100u);
}

}  // namespace
