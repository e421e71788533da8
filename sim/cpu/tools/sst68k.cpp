// sst68k DIR [FILE...]: runs the single-step test files (gzip-compressed,
// one instruction family each) through the core and checks final registers,
// prefetch words, RAM, the bus cycles in order and the clock count.
//
//   -v N          print the details of the first N failures of each file
//   -q            print only the summary line
//   -x FILE=N     FILE may have up to N failures (the data's own caveats)
// Exit status: 0 when every other test passed, 1 otherwise, 77 when DIR does
// not exist (so a test suite can skip).
#include <zlib.h>

#include <dirent.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sim/cpu/cpu.h"

namespace {

// One bus cycle, built by TestBus as the core runs and by parse() from the file, so the two lists
// can be compared directly. TestBus logs an even addr, and uds and lds (0 or 1) tell which half of
// the word took part.
struct Cycle {
  uint8_t kind;  // 1 write, 2 read, 3 read-modify-write, 4/5 read/write address error
  uint8_t fc;
  uint8_t uds, lds;
  uint32_t addr;
  uint16_t data;
  bool operator==(const Cycle& o) const {
    // An address error cycle never asserts AS: nothing is on the data bus.
    return kind == o.kind && fc == o.fc && uds == o.uds && lds == o.lds && addr == o.addr &&
           (data == o.data || kind >= 4);
  }
};

// The order of regs is shared by register_names and by the indices in run_test, so the three must
// change together.
struct State {
  uint32_t regs[19];  // D0-D7 A0-A6 USP SSP SR PC
  uint32_t prefetch[2];
  // Pairs of address and big-endian word: the high byte belongs at the address, the low byte at
  // the address plus one.
  std::vector<std::pair<uint32_t, uint16_t>> ram;
};

struct Test {
  std::string name;
  State initial, final_;
  uint32_t clocks;
  std::vector<Cycle> cycles;
};

// Flat 16 MB memory with a list of touched bytes so a test resets cheaply.
struct TestBus {
  std::vector<uint8_t> mem = std::vector<uint8_t>(1 << 24, 0);
  // May hold an address twice, which only means clear() zeroes it twice.
  std::vector<uint32_t> touched;
  std::vector<Cycle> log;

  // Changes to mem have to go through here, because clear() zeroes just the addresses recorded in
  // touched; a byte stored directly would leak into the next test.
  void poke(uint32_t a, uint8_t v) {
    a &= 0xFFFFFF;
    touched.push_back(a);
    mem[a] = v;
  }
  void clear() {
    for (uint32_t a : touched) mem[a] = 0;
    touched.clear();
    log.clear();
  }
  uint16_t read(m68k::CpuState&, uint32_t a, unsigned fc, unsigned acc) {
    // The data shows TAS's indivisible cycle as a plain read and a plain
    // write (its own caveat); the core flags both halves ACC_RMW.
    bool rmw = false;
    uint16_t v = 0;
    // The strobes pick the byte, not address bit 0. A byte read at 0x1001 comes with ACC_LDS
    // alone, so w is 0x1000, mem[0x1001] lands in the low half of v and the high half stays 0.
    uint32_t w = a & 0xFFFFFE;
    if (acc & m68k::ACC_UDS) v |= uint16_t(mem[w] << 8);
    if (acc & m68k::ACC_LDS) v |= mem[w + 1];
    log.push_back({uint8_t(rmw ? 3 : 2), uint8_t(fc), uint8_t((acc & m68k::ACC_UDS) ? 1 : 0),
                   uint8_t((acc & m68k::ACC_LDS) ? 1 : 0), w, v});
    return v;
  }
  void write(m68k::CpuState&, uint32_t a, unsigned fc, unsigned acc, uint16_t v) {
    uint32_t w = a & 0xFFFFFE;
    if (acc & m68k::ACC_UDS) poke(w, uint8_t(v >> 8));
    if (acc & m68k::ACC_LDS) poke(w + 1, uint8_t(v));
    log.push_back({1, uint8_t(fc), uint8_t((acc & m68k::ACC_UDS) ? 1 : 0),
                   uint8_t((acc & m68k::ACC_LDS) ? 1 : 0), w, v});
  }
  // Memory is left alone and the cycle only logged, with data 0, which operator== ignores for
  // kinds 4 and 5.
  void address_error(m68k::CpuState&, uint32_t a, unsigned fc, unsigned, bool read) {
    log.push_back({uint8_t(read ? 4 : 5), uint8_t(fc), 1, 1, a & 0xFFFFFE, 0});
  }
};

// Little-endian cursor over the unpacked file. A read past the end returns 0, leaves o where it
// was and clears ok for good, so callers can do several reads and check ok once.
struct Reader {
  const std::vector<uint8_t>& d;
  size_t o = 0;
  bool ok = true;
  uint32_t u32() {
    if (o + 4 > d.size()) {
      ok = false;
      return 0;
    }
    uint32_t v =
        uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 | uint32_t(d[o + 3]) << 24;
    o += 4;
    return v;
  }
  uint16_t u16() {
    if (o + 2 > d.size()) {
      ok = false;
      return 0;
    }
    uint16_t v = uint16_t(d[o] | d[o + 1] << 8);
    o += 2;
    return v;
  }
  uint8_t u8() {
    if (o + 1 > d.size()) {
      ok = false;
      return 0;
    }
    return d[o++];
  }
};

// Appends the unpacked bytes to out. gzread gives 0 at the end of the data and a negative value on
// an error, so the last n tells a complete file from a damaged one.
bool read_gz(const std::string& path, std::vector<uint8_t>& out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[1 << 16];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  gzclose(f);
  return n == 0;
}

bool read_state(Reader& r, State& s) {
  r.u32();
  if (r.u32() != 0x01234567) return false;
  for (auto& x : s.regs) x = r.u32();
  s.prefetch[0] = r.u32();
  s.prefetch[1] = r.u32();
  uint32_t n = r.u32();
  // One check covers all the reads above, and the limit keeps a corrupt count from growing ram
  // without bound.
  if (!r.ok || n > 100000) return false;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t a = r.u32();
    uint16_t w = r.u16();
    s.ram.push_back({a, w});
  }
  return r.ok;
}

// Each block is recognised by its marker word, and a mismatch rejects the whole file. tests may
// already hold entries when this returns false, so the caller must drop them.
bool parse(const std::vector<uint8_t>& data, std::vector<Test>& tests) {
  Reader r{data};
  if (r.u32() != 0x1A3F5D71) return false;
  uint32_t count = r.u32();
  for (uint32_t t = 0; t < count && r.ok; t++) {
    Test test;
    size_t start = r.o;
    uint32_t size = r.u32();
    if (r.u32() != 0xABC12367) return false;
    r.u32();
    if (r.u32() != 0x89ABCDEF) return false;
    uint32_t len = r.u32();
    if (r.o + len > data.size()) return false;
    test.name.assign(reinterpret_cast<const char*>(&data[r.o]), len);
    r.o += len;
    if (!read_state(r, test.initial) || !read_state(r, test.final_)) return false;
    r.u32();
    if (r.u32() != 0x456789AB) return false;
    test.clocks = r.u32();
    uint32_t n = r.u32();
    for (uint32_t i = 0; i < n && r.ok; i++) {
      Cycle c{};
      c.kind = r.u8();
      r.u32();
      // A kind 0 entry consists of the kind byte and one word only, so reading more would lose the
      // position. It is not stored, since the bus log has no such entry to match.
      if (c.kind) {
        c.fc = uint8_t(r.u32());
        c.addr = r.u32();
        c.data = uint16_t(r.u32());
        c.uds = uint8_t(r.u32());
        c.lds = uint8_t(r.u32());
        test.cycles.push_back(c);
      }
    }
    tests.push_back(std::move(test));
    // size counts from its own first byte: a test starting at offset 8 with size 300 puts the next
    // one at 308, whatever was consumed in between.
    r.o = start + size;
  }
  return r.ok;
}

const char* register_names[19] = {"D0", "D1", "D2", "D3", "D4", "D5",  "D6",  "D7", "A0", "A1",
                                  "A2", "A3", "A4", "A5", "A6", "USP", "SSP", "SR", "PC"};

// A byte cycle gets a suffix for the half it used: kind 1, fc 5, address 0x2000, data 0x0012 with
// only lds set prints as w5:002000=0012L.
std::string fmt_cycle(const Cycle& c) {
  char b[64];
  static const char* k = "-wrRAB";
  snprintf(b, sizeof b, "%c%u:%06X=%04X%s%s", k[c.kind < 6 ? c.kind : 0], c.fc, c.addr, c.data,
           c.uds ? "" : "L", c.lds ? "" : "U");
  return b;
}

// Run one test; returns an empty string on success, else what differed.
std::string run_test(TestBus& bus, const Test& t) {
  bus.clear();
  for (auto& [a, w] : t.initial.ram) {
    bus.poke(a, uint8_t(w >> 8));
    bus.poke(a + 1, uint8_t(w));
  }
  // A new Cpu for each test keeps pending traces, stops and halts from carrying over. The handler
  // table is static, so only the first one builds it.
  m68k::Cpu<TestBus> cpu(bus, m68k::Model::MC68000);
  const auto& r = t.initial.regs;
  for (int i = 0; i < 8; i++) cpu.d[i] = r[i];
  for (int i = 0; i < 7; i++) cpu.a[i] = r[8 + i];
  cpu.sr_hi = 0x2000;  // supervisor, so that set_sr puts the stacks in place
  cpu.a[7] = r[16];
  cpu.other_sp = r[15];
  cpu.set_sr(uint16_t(r[17]));
  // The core's pc runs 4 ahead of the instruction held in ir, and the file's PC is used the same
  // way: 0x1004 here means an opcode at 0x1000.
  cpu.pc = r[18];
  cpu.ir = uint16_t(t.initial.prefetch[0]);
  cpu.irc = uint16_t(t.initial.prefetch[1]);
  // The queue was filled by hand above. With refill set, step() would first jump to pc to reload
  // it, and the extra work would upset the comparison.
  cpu.refill = false;
  uint64_t c0 = cpu.clocks;
  // An address error is processed within this same step, so its exception frame belongs to the
  // result. A trace exception is only marked pending and would be taken by a following step.
  cpu.step();
  uint64_t used = cpu.clocks - c0;

  std::string why;
  const auto& f = t.final_.regs;
  uint32_t got[19];
  for (int i = 0; i < 8; i++) got[i] = cpu.d[i];
  for (int i = 0; i < 7; i++) got[8 + i] = cpu.a[i];
  got[15] = cpu.get_usp();
  got[16] = cpu.get_ssp();
  got[17] = cpu.get_sr();
  got[18] = cpu.pc;
  char b[128];
  for (int i = 0; i < 19; i++)
    if (got[i] != f[i]) {
      snprintf(b, sizeof b, " %s=%08X(want %08X)", register_names[i], got[i], f[i]);
      why += b;
    }
  if (cpu.ir != t.final_.prefetch[0] || cpu.irc != t.final_.prefetch[1]) {
    snprintf(b, sizeof b, " prefetch=%04X,%04X(want %04X,%04X)", cpu.ir, cpu.irc, t.final_.prefetch[0],
             t.final_.prefetch[1]);
    why += b;
  }
  // Only the listed addresses are checked; a stray write elsewhere shows up in the cycle
  // comparison instead.
  for (auto& [a, w] : t.final_.ram) {
    uint16_t g = uint16_t(bus.mem[a & 0xFFFFFF] << 8 | bus.mem[(a + 1) & 0xFFFFFF]);
    if (g != w) {
      snprintf(b, sizeof b, " ram[%06X]=%04X(want %04X)", a, g, w);
      why += b;
    }
  }
  if (bus.log != t.cycles) {
    why += "\n    cycles got: ";
    for (auto& c : bus.log) why += fmt_cycle(c) + " ";
    why += "\n    cycles want:";
    for (auto& c : t.cycles) why += " " + fmt_cycle(c);
  }
  if (used != t.clocks) {
    snprintf(b, sizeof b, " clocks=%llu(want %u)", (unsigned long long)used, t.clocks);
    why += b;
  }
  return why;
}

}  // namespace

int main(int argc, char** argv) {
  int verbose = 0;
  bool quiet = false;
  std::vector<std::string> args;
  // Keyed by the file name exactly as it is listed or given on the command line, since the lookup
  // below uses that same string.
  std::map<std::string, unsigned long> allowed;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "-v") && i + 1 < argc) {
      verbose = atoi(argv[++i]);
    } else if (!strcmp(argv[i], "-x") && i + 1 < argc) {
      std::string x = argv[++i];
      size_t eq = x.find('=');
      if (eq == std::string::npos) {
        fprintf(stderr, "sst68k: -x wants FILE=N\n");
        return 2;
      }
      allowed[x.substr(0, eq)] = strtoul(x.c_str() + eq + 1, nullptr, 10);
    } else if (!strcmp(argv[i], "-q"))
      quiet = true;
    else
      args.push_back(argv[i]);
  }
  if (args.empty()) {
    fprintf(stderr, "usage: sst68k [-v N] [-q] DIR [FILE...]\n");
    return 2;
  }
  std::string dir = args[0];
  std::vector<std::string> files(args.begin() + 1, args.end());
  if (files.empty()) {
    DIR* d = opendir(dir.c_str());
    if (!d) {
      printf("sst68k: test data directory %s not found, skipping\n", dir.c_str());
      return 77;
    }
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 3 && n.compare(n.size() - 3, 3, ".gz") == 0) files.push_back(n);
    }
    closedir(d);
    // readdir returns names in no particular order; sorting keeps the report stable between runs.
    std::sort(files.begin(), files.end());
  }
  // Shared by all tests, so the 16 MB are allocated once; run_test clears it before use.
  TestBus bus;
  unsigned long passed = 0, failed = 0, unexpected = 0;
  for (auto& fn : files) {
    std::string path = fn.find('/') == std::string::npos ? dir + "/" + fn : fn;
    std::vector<uint8_t> data;
    std::vector<Test> tests;
    if (!read_gz(path, data) || !parse(data, tests)) {
      printf("%s: cannot read\n", fn.c_str());
      // An unreadable file counts as one failure, and -x cannot excuse it.
      failed++;
      unexpected++;
      continue;
    }
    unsigned ok = 0, shown = 0;
    for (auto& t : tests) {
      std::string why = run_test(bus, t);
      if (why.empty()) {
        ok++;
      } else if (int(shown) < verbose) {
        shown++;
        printf("  FAIL %s:%s\n", t.name.c_str(), why.c_str());
      }
    }
    unsigned long bad = tests.size() - ok;
    passed += ok;
    failed += bad;
    auto it = allowed.find(fn);
    unsigned long allow = it == allowed.end() ? 0 : it->second;
    // Going over the allowance makes all of the file's failures unexpected, not just the excess: 7
    // failures with 5 allowed add 7.
    if (bad > allow) unexpected += bad;
    if (!quiet)
      printf("%s: %u/%zu%s\n", fn.c_str(), ok, tests.size(),
             bad && bad <= allow ? " (expected failures)" : "");
  }
  printf("%lu passed, %lu failed\n", passed, failed);
  return unexpected ? 1 : 0;
}
