// cpurun IMAGE [--cpu=68010] [--observers]
//
// Loads a flat binary image at address 0 into 16 MB of RAM on the bare core,
// takes the reset vectors and runs until the CPU stops (STOP or a halt), then
// prints the result register and the speed:
//   D0=XXXXXXXX instructions=N clocks=N seconds=S mips=M
// With --observers every bus cycle also does the work the simulated board
// does per cycle: the memory map lookup, the four event channels (4-bit mask
// tables), the frame store (copied into the event trace and the trace memory
// when they are read, as on the board) and the coverage update.
// CPURUN_STATS=1 in the environment adds the bus cycle count on stderr.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sim/cpu/cpu.h"

namespace {

constexpr uint32_t RAM_SIZE = 1u << 24;

// Plain RAM, kept as 16-bit words, each in a struct of its own type: a store
// through a byte or plain integer pointer could alias the CPU state, and the
// compiler would reload the registers after every write.
struct Word {
  uint16_t v;
};

struct RamBus {
  std::vector<Word> mem = std::vector<Word>(RAM_SIZE / 2, Word{0});

  static uint16_t lanes(uint16_t w, unsigned acc) {
    return uint16_t(w & ((acc & m68k::ACC_UDS ? 0xFF00 : 0) | (acc & m68k::ACC_LDS ? 0x00FF : 0)));
  }
  static void store(uint16_t& w, unsigned acc, uint16_t v) {  // w: a Word's v
    if ((acc & m68k::ACC_WORD) == m68k::ACC_WORD)
      w = v;
    else if (acc & m68k::ACC_UDS)
      w = uint16_t((w & 0x00FF) | (v & 0xFF00));
    else
      w = uint16_t((w & 0xFF00) | (v & 0x00FF));
  }
  uint16_t read(m68k::CpuState&, uint32_t a, unsigned, unsigned acc) {
    return lanes(mem[(a >> 1) & 0x7FFFFF].v, acc);
  }
  void write(m68k::CpuState&, uint32_t a, unsigned, unsigned acc, uint16_t v) {
    store(mem[(a >> 1) & 0x7FFFFF].v, acc, v);
  }
};

// RAM plus a model of the board's per-cycle observers, laid out the way the
// board keeps them: a route per function code and 4 KB page (the memory map
// folded into a host pointer, null for an unmapped page), the event channels
// as 4-bit mask tables with everything but the address folded into one
// page-mask entry per function code and 64 KB page, both trace buffers as
// rings of packed 64-bit frames written at one running position, coverage as
// bit words. One global object, as on the board, so that the per-cycle path
// addresses it directly rather than through the bus object.
struct ObserverState {
  Word* mem = nullptr;  // the RAM the routes point into
  // Memory map: 4096 pages of 4 KB in each of 4 spaces (UD UP SD SP). An
  // entry is block << 2 | attribute (0 none, 1 read-only, 2 read-write,
  // 3 user/target).
  uint16_t map[4][4096];
  // Event channels: each entry is the mask of the channels (bit n = channel
  // n) that accept the value; a cycle hits where all of them agree.
  uint8_t ch_address[65536];
  uint8_t ch_page[256];
  uint8_t ch_qualifier[256];  // function code, direction, current hit state
  uint32_t hit_state = 0;     // channels that have hit since the run started
  uint32_t hits = 0;
  // Coverage: unit mask per (function code, 64 KB page); one bit per unit per
  // word of a page.
  uint8_t unit_map[8][256];

  // Derived from the map and the tables, rebuilt whenever they change.
  struct Route {
    Word* host;
  };
  Route route[8 * 4096];
  struct PageMasks {
    uint8_t candidates[2];  // [read]: page table and qualifier
    uint8_t coverage[2];    // [read]
  };
  PageMasks masks[8 * 256];

  // Every cycle's frame goes into a ring of cycles at a running position; the
  // board copies the newest frames of a stretch into the event trace
  // (position mod 2048) and the trace memory (position + delta mod 8192)
  // with the flags the stretch's frames share, and folds the count into its
  // pointers, only when something reads them. sync() does the copying; a hit
  // writes its own frames with their flags.
  // (Counters and frames wrapped in structs so the compiler can tell their
  // stores from the CPU's own 32-bit and 64-bit fields.)
  struct Position {
    uint64_t n;
  };
  struct Delta {
    uint32_t n;
  };
  Position position{0};
  uint64_t stretch_base = 0;  // position of the first frame not yet copied
  Delta trace_delta{2};       // the trace pointer starts at 2 after a clear
  struct Frame {
    uint64_t bits;
  };
  Frame cycles[8192];      // address, data, status; no flags
  Frame event_ring[2048];  // address, data, status; the idle flags
  Frame trace[8192];       // address, data, status, channel bits (active low)
  struct CoverageWord {
    uint32_t bits;
  };
  CoverageWord coverage[32768];

  ObserverState() {
    for (auto& space : map)
      for (unsigned p = 0; p < 4096; p++) space[p] = uint16_t(p << 2 | 2);
    // A typical set-up: channel 0 on an execution address, channel 1 on a
    // data word, channels 2 and 3 on a range; data don't care, all spaces.
    memset(ch_address, 0, sizeof ch_address);
    ch_address[0x0400] = 0x01;
    ch_address[0x8000] = 0x02;
    for (unsigned a = 0xF000; a < 0xF100; a++) ch_address[a] = 0x0C;
    memset(ch_page, 0x0F, sizeof ch_page);
    memset(ch_qualifier, 0x0F, sizeof ch_qualifier);
    memset(unit_map, 0x01, sizeof unit_map);
    memset(coverage, 0, sizeof coverage);
    memset(cycles, 0, sizeof cycles);
    memset(event_ring, 0, sizeof event_ring);
    memset(trace, 0, sizeof trace);
  }

  static unsigned space_of(unsigned fc) { return ((fc & 4) >> 1) | ((fc & 2) >> 1); }

  void rebuild() {
    for (unsigned fc = 0; fc < 8; fc++) {
      for (unsigned p = 0; p < 4096; p++) {
        uint16_t e = map[space_of(fc)][p];
        route[fc * 4096 + p].host = (e & 3) ? &mem[uint32_t(e >> 2) << 11] : nullptr;
      }
      for (unsigned page = 0; page < 256; page++)
        for (unsigned read = 0; read < 2; read++) {
          PageMasks& m = masks[fc * 256 + page];
          m.candidates[read] =
              uint8_t(ch_page[page] & ch_qualifier[(fc << 5 | read << 4 | hit_state) & 0xFF] & 0x0F);
          m.coverage[read] = unit_map[fc][page];
        }
    }
  }

  // Copies the frames written since the last sync into both traces: the
  // idle flags in the event trace, no hits in the trace memory.
  void sync() {
    const uint64_t end = position.n;
    const uint64_t flags = uint64_t(0x0F) << 48;
    for (uint64_t k = end - std::min<uint64_t>(end - stretch_base, 2048); k != end; k++)
      event_ring[k & 2047].bits = cycles[k & 8191].bits | flags;
    for (uint64_t k = end - std::min<uint64_t>(end - stretch_base, 8192); k != end; k++)
      trace[(uint32_t(k) + trace_delta.n) & 8191].bits = cycles[k & 8191].bits | flags;
    stretch_base = end;
  }

  // A channel accepted the cycle: latch it (the qualifier follows the hit
  // state, so the page masks change with it) and write the frames with the
  // hit flags, out of line as on the board.
  __attribute__((noinline)) void hit(uint32_t m, uint64_t frame) {
    sync();
    hits++;
    if (m & ~hit_state) {
      hit_state |= m;
      rebuild();
    }
    const uint64_t n = position.n;
    event_ring[n & 2047].bits = frame | uint64_t(0x0F) << 48;
    trace[(uint32_t(n) + trace_delta.n) & 8191].bits = frame | uint64_t(~m & 0x0F) << 48;
    position.n = n + 1;
    stretch_base = n + 1;
  }

  template <unsigned READ>
  __attribute__((always_inline)) void observe(uint32_t a, unsigned fc, unsigned acc, uint16_t v) {
    const PageMasks& pm = masks[size_t{fc} * 256 + (a >> 16)];
    const uint32_t m = ch_address[a & 0xFFFF] & pm.candidates[READ];
    const uint64_t status = fc | (READ << 3) | ((acc & 3) << 4);
    const uint64_t frame = a | uint64_t(v) << 24 | status << 40;
    coverage[(a >> 1) & 0x7FFF].bits |= pm.coverage[READ];
    if (m) [[unlikely]]
      return hit(m, frame);
    const uint64_t n = position.n;
    cycles[n & 8191].bits = frame;
    position.n = n + 1;
  }
};

ObserverState g_observers;

struct ObserverBus : RamBus {
  ObserverBus() {
    g_observers.mem = mem.data();
    g_observers.rebuild();
  }
  static void sync() { g_observers.sync(); }

  __attribute__((always_inline)) static uint16_t read(m68k::CpuState& cpu, uint32_t a, unsigned fc,
                                                      unsigned acc) {
    ObserverState& o = g_observers;
    Word* host = o.route[size_t{fc} * 4096 + (a >> 12)].host;
    if (!host) [[unlikely]] {
      cpu.bus_error();
      return 0xFFFF;
    }
    uint16_t v = lanes(host[(a & 0xFFF) >> 1].v, acc);
    o.observe<1>(a, fc, acc, v);
    return v;
  }
  __attribute__((always_inline)) static void write(m68k::CpuState& cpu, uint32_t a, unsigned fc, unsigned acc,
                                                   uint16_t v) {
    ObserverState& o = g_observers;
    Word* host = o.route[size_t{fc} * 4096 + (a >> 12)].host;
    if (!host) [[unlikely]] {
      cpu.bus_error();
      return;
    }
    o.observe<0>(a, fc, acc, v);
    store(host[(a & 0xFFF) >> 1].v, acc, v);
  }
};

template <class Bus>
int run(Bus& bus, const std::vector<uint8_t>& image, m68k::Model model) {
  for (size_t i = 0; i < image.size(); i++) {
    uint16_t& w = bus.mem[i >> 1].v;
    w = (i & 1) ? uint16_t((w & 0xFF00) | image[i]) : uint16_t((w & 0x00FF) | (image[i] << 8));
  }
  m68k::Cpu<Bus> cpu(bus, model);
  auto t0 = std::chrono::steady_clock::now();
  cpu.reset();
  for (;;) {
    m68k::RunResult r = cpu.run(uint64_t(1) << 26);
    if (r == m68k::RESULT_STOPPED || r == m68k::RESULT_HALTED || r == m68k::RESULT_HUNG) break;
  }
  if constexpr (requires { bus.sync(); }) bus.sync();  // the run stops: the rings are read
  auto t1 = std::chrono::steady_clock::now();
  double secs = std::chrono::duration<double>(t1 - t0).count();
  printf("D0=%08X instructions=%llu clocks=%llu seconds=%.3f mips=%.1f\n", cpu.d[0],
         (unsigned long long)cpu.instructions, (unsigned long long)cpu.clocks, secs,
         secs > 0 ? double(cpu.instructions) / secs / 1e6 : 0.0);
  return cpu.state == m68k::RUN_HALTED ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  bool observers = false;
  m68k::Model model = m68k::Model::MC68000;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--observers"))
      observers = true;
    else if (!strcmp(argv[i], "--cpu=68010"))
      model = m68k::Model::MC68010;
    else if (!strcmp(argv[i], "--cpu=68000"))
      model = m68k::Model::MC68000;
    else if (argv[i][0] != '-' && !path)
      path = argv[i];
    else {
      fprintf(stderr, "usage: cpurun IMAGE [--cpu=68010] [--observers]\n");
      return 2;
    }
  }
  if (!path) {
    fprintf(stderr, "usage: cpurun IMAGE [--cpu=68010] [--observers]\n");
    return 2;
  }
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "cpurun: cannot open %s\n", path);
    return 2;
  }
  std::vector<uint8_t> image(RAM_SIZE);
  size_t n = fread(image.data(), 1, RAM_SIZE, f);
  fclose(f);
  image.resize(n);
  if (observers) {
    auto* bus = new ObserverBus;
    int rc = run(*bus, image, model);
    if (getenv("CPURUN_STATS"))
      fprintf(stderr, "bus cycles=%llu channel hits=%u\n", (unsigned long long)g_observers.position.n,
              g_observers.hits);
    delete bus;
    return rc;
  }
  RamBus bus;
  return run(bus, image, model);
}
