// The symbol table at 10 000, 100 000 and 1 000 000 symbols, through its own
// interfaces (symbols_load_bench.cpp measures LOAD of a file through the
// whole debugger):
//   - entering the symbols of a load as a sorted symbol file gives them
//     (enter_loaded_symbol between begin_symbol_load and end_symbol_load),
//     with the heap the table then holds per symbol (mallinfo2, in use
//     before and after) and the resident set per symbol;
//   - inserting them one by one in a random address order (insert_symbol);
//   - a second load of the same names, which replaces every entry by name;
//   - 100 000 lookups in a random order by name, at an address and below an
//     address, a wildcard search that walks the whole table, and a walk of
//     the whole table with next_symbol (both given per entry walked).
// Workload: 1000 symbols per module, "MODm.sym_i", on average one symbol per
// 16 bytes of address space, so that buckets hold as many symbols at every
// size; fixed seeds.
//
// Then lookups with the entries in expanded memory (the stand-in manager
// with 2048 pages) against host memory, at the 17 000 symbols that the 32
// blocks of expanded memory hold, entered in address order as a sorted
// symbol file is: in a random order (nearly every lookup changes blocks) and
// in address order (as a disassembly or trace listing names its addresses).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/symbols/memory_use.h"
#include "language/ems_symbol_storage.h"
#include "language/expanded_memory.h"
#include "platform/ems_manager.h"
#include "symbols/symbols.h"

namespace {

constexpr int LOOKUPS = 100000;
constexpr int SYMBOLS_PER_MODULE = 1000;

struct Workload {
  std::vector<std::string> names;  // in address order
  std::vector<uint32_t> values;    // sorted
  std::vector<int> random_order;   // a permutation of the symbols
  std::vector<int> lookup_order;   // LOOKUPS symbols drawn at random
  // The names and values of both orders laid out in that order, so that
  // reading the workload costs a benchmark as little as reading a file.
  std::vector<std::string> random_names, lookup_names;
  std::vector<uint32_t> random_values, lookup_values;
  std::vector<uint32_t> probe_addresses;
};

const Workload& workload(int count) {
  static std::map<int, Workload> made;
  Workload& w = made[count];
  if (!w.names.empty()) return w;
  std::mt19937 rng(2024);
  const uint32_t space = static_cast<uint32_t>(count) * 16u;
  for (int i = 0; i < count; ++i) w.values.push_back(rng() % space);
  std::sort(w.values.begin(), w.values.end());
  for (int i = 0; i < count; ++i)
    w.names.push_back("MOD" + std::to_string(i / SYMBOLS_PER_MODULE) + ".sym_" + std::to_string(i));
  w.random_order.resize(static_cast<size_t>(count));
  std::iota(w.random_order.begin(), w.random_order.end(), 0);
  std::shuffle(w.random_order.begin(), w.random_order.end(), rng);
  for (int i = 0; i < LOOKUPS; ++i) {
    w.lookup_order.push_back(static_cast<int>(rng() % static_cast<uint32_t>(count)));
    w.probe_addresses.push_back(rng() % space);
  }
  for (int i : w.random_order) {
    w.random_names.push_back(w.names[static_cast<size_t>(i)]);
    w.random_values.push_back(w.values[static_cast<size_t>(i)]);
  }
  for (int i : w.lookup_order) {
    w.lookup_names.push_back(w.names[static_cast<size_t>(i)]);
    w.lookup_values.push_back(w.values[static_cast<size_t>(i)]);
  }
  return w;
}

// One load of the workload's symbols in file order into the table.
void load_in_file_order(const Workload& w, uint32_t value_xor = 0) {
  begin_symbol_load(false);
  for (size_t i = 0; i < w.names.size(); ++i)
    enter_loaded_symbol(w.names[i].c_str(), w.values[i] ^ value_xor);
  end_symbol_load();
}

// The table filled by one load of `count` symbols, kept between the
// benchmarks of the same size.
int filled_with = 0;
void fill_table(int count) {
  if (filled_with == count && symbol_count() == static_cast<uint32_t>(count)) return;
  clear_symbol_table();
  load_in_file_order(workload(count));
  filled_with = count;
}
void empty_table() {
  clear_symbol_table();
  filled_with = 0;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Sets counter `name` to `total` (time in its unit, summed over the
// iterations) per item, `per_iteration` items in each iteration.
void per_item(benchmark::State& state, const char* name, double total, size_t per_iteration) {
  const double items = static_cast<double>(state.iterations()) * static_cast<double>(per_iteration);
  state.counters[name] = items > 0 ? total / items : 0;
  state.SetItemsProcessed(static_cast<int64_t>(items));
}

// The time of the benchmark loop from its start.
struct LoopTimer {
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  double ns() const { return seconds_since(t0) * 1e9; }
};

void BM_EnterLoadedSymbols(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Workload& w = workload(count);
  double heap_per_symbol = 0, rss_per_symbol = 0, first_lookup_us = 0, seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    empty_table();
    malloc_trim(0);
    const size_t heap0 = heap_in_use(), rss0 = resident_bytes();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    load_in_file_order(w);
    seconds += seconds_since(t0);
    state.PauseTiming();
    heap_per_symbol = static_cast<double>(heap_in_use() - heap0) / count;
    rss_per_symbol = static_cast<double>(resident_bytes() - rss0) / count;
    // The first thing done after the load: a lookup and a block of memory
    // of the size a command's buffers take.
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(find_symbol(w.names[static_cast<size_t>(count / 2)].c_str()));
    std::string buffer(64 * 1024, ' ');
    benchmark::DoNotOptimize(buffer.data());
    first_lookup_us = seconds_since(t1) * 1e6;
    state.ResumeTiming();
  }
  if (symbol_count() != static_cast<uint32_t>(count)) state.SkipWithError("the load lost symbols");
  filled_with = count;
  per_item(state, "us_per_symbol", seconds * 1e6, static_cast<size_t>(count));
  state.counters["heap_B_per_symbol"] = heap_per_symbol;
  state.counters["rss_B_per_symbol"] = rss_per_symbol;
  state.counters["after_load_us"] = first_lookup_us;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

void BM_InsertRandomOrder(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Workload& w = workload(count);
  double heap_per_symbol = 0, seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    empty_table();
    malloc_trim(0);
    const size_t heap0 = heap_in_use();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < w.random_names.size(); ++i)
      insert_symbol(program_symbol_template(w.random_values[i]), w.random_names[i].c_str());
    seconds += seconds_since(t0);
    state.PauseTiming();
    heap_per_symbol = static_cast<double>(heap_in_use() - heap0) / count;
    state.ResumeTiming();
  }
  if (symbol_count() != static_cast<uint32_t>(count)) state.SkipWithError("insertions lost symbols");
  per_item(state, "us_per_symbol", seconds * 1e6, static_cast<size_t>(count));
  state.counters["heap_B_per_symbol"] = heap_per_symbol;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
  empty_table();
}

void BM_LoadReplacingByName(benchmark::State& state) {
  // A second load of the same symbols: every line finds and replaces its
  // entry (the values change, so every entry moves).
  const int count = static_cast<int>(state.range(0));
  const Workload& w = workload(count);
  fill_table(count);
  uint32_t flip = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    flip ^= 0x10;
    load_in_file_order(w, flip);
  }
  const double seconds = seconds_since(t0);
  if (symbol_count() != static_cast<uint32_t>(count)) state.SkipWithError("the load lost symbols");
  per_item(state, "us_per_symbol", seconds * 1e6, static_cast<size_t>(count));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
  empty_table();
}

void BM_LookupByName(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Workload& w = workload(count);
  fill_table(count);
  size_t found = 0;
  const LoopTimer timer;
  for (auto _ : state)
    for (const std::string& name : w.lookup_names) found += find_symbol(name.c_str()) != nullptr;
  per_item(state, "ns_per_lookup", timer.ns(), LOOKUPS);
  if (found != static_cast<size_t>(state.iterations()) * LOOKUPS) state.SkipWithError("a name was not found");
}

void BM_LookupAtAddress(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Workload& w = workload(count);
  fill_table(count);
  size_t found = 0;
  const LoopTimer timer;
  for (auto _ : state)
    for (uint32_t value : w.lookup_values) found += find_symbol_at(value) != nullptr;
  per_item(state, "ns_per_lookup", timer.ns(), LOOKUPS);
  if (found != static_cast<size_t>(state.iterations()) * LOOKUPS)
    state.SkipWithError("an address was not found");
}

void BM_LookupBelowAddress(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Workload& w = workload(count);
  fill_table(count);
  const LoopTimer timer;
  for (auto _ : state)
    for (uint32_t a : w.probe_addresses) benchmark::DoNotOptimize(find_symbol_below(a));
  per_item(state, "ns_per_lookup", timer.ns(), LOOKUPS);
}

void BM_WildcardScan(benchmark::State& state) {
  // A search that matches nothing walks every entry.
  const int count = static_cast<int>(state.range(0));
  fill_table(count);
  const LoopTimer timer;
  for (auto _ : state) benchmark::DoNotOptimize(find_symbol("*.no_such_*"));
  per_item(state, "ns_per_entry", timer.ns(), static_cast<size_t>(count));
}

void BM_WalkInAddressOrder(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  fill_table(count);
  uint64_t sum = 0;
  const LoopTimer timer;
  for (auto _ : state)
    for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) sum += e->start_address;
  per_item(state, "ns_per_entry", timer.ns(), static_cast<size_t>(count));
  benchmark::DoNotOptimize(sum);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EnterLoadedSymbols)->Apply(sizes);
BENCHMARK(BM_InsertRandomOrder)->Apply(sizes);
BENCHMARK(BM_LoadReplacingByName)->Apply(sizes);
BENCHMARK(BM_LookupByName)->Apply(sizes);
BENCHMARK(BM_LookupAtAddress)->Apply(sizes);
BENCHMARK(BM_LookupBelowAddress)->Apply(sizes);
BENCHMARK(BM_WildcardScan)->Apply(sizes);
BENCHMARK(BM_WalkInAddressOrder)->Apply(sizes);

// --- Bulk loads into a paged store -------------------------------------------

void* paged_allocate(size_t size, uint16_t* page) {
  *page = 1;
  return ::operator new (size, std::align_val_t{alignof(SymbolEntry)}, std::nothrow);
}
void paged_release(void* memory, uint16_t) {
  ::operator delete (memory, std::align_val_t{alignof(SymbolEntry)});
}
bool paged_select(uint16_t) { return true; }
const SymbolStorage paged_store{true, paged_allocate, paged_release, paged_select};

void BM_InsertBulkLoads(benchmark::State& state) {
  // Bulk loads collect at most 10 000 entries each, so the 100 000 symbols
  // come in ten /FAST loads, each merged into the table at its end.
  constexpr int SYMBOLS = 100000;
  const Workload& w = workload(SYMBOLS);
  empty_table();
  set_symbol_storage(&paged_store);
  for (auto _ : state) {
    state.PauseTiming();
    clear_symbol_table();
    state.ResumeTiming();
    for (int load = 0; load < SYMBOLS / 10000; ++load) {
      begin_symbol_load(true);
      for (int k = load * 10000; k < (load + 1) * 10000; ++k) {
        enter_loaded_symbol(w.random_names[static_cast<size_t>(k)].c_str(),
                            w.random_values[static_cast<size_t>(k)]);
      }
      end_symbol_load();
    }
  }
  if (symbol_count() != SYMBOLS) state.SkipWithError("bulk loads lost symbols");
  state.SetItemsProcessed(state.iterations() * SYMBOLS);
  clear_symbol_table();
  set_symbol_storage(nullptr);
}
BENCHMARK(BM_InsertBulkLoads)->Unit(benchmark::kMillisecond);

// --- Expanded memory against host memory ------------------------------------

constexpr int EMS_SYMBOLS = 17000;  // the 32 blocks hold 17 472 entries

// Fills the table with the first EMS_SYMBOLS symbols of the 100 000-symbol
// workload, in host memory (range 0) or in expanded memory (range 1).
class SmallTable : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State& state) override {
    empty_table();
    ok = true;
    if (state.range(0) == 1) {
      ok = emm_install(2048) && ems_init() && set_symbol_storage(ems_symbol_storage());
    }
    // In address order, as a symbol file that mkload sorted is loaded.
    const Workload& w = workload(100000);
    for (int i = 0; i < EMS_SYMBOLS && ok; ++i)
      ok = insert_symbol(program_symbol_template(w.values[i]), w.names[i].c_str()) != nullptr;
    random_names.clear();
    random_values.clear();
    for (int i : w.lookup_order) {
      random_names.push_back(w.names[static_cast<size_t>(i % EMS_SYMBOLS)]);
      random_values.push_back(w.values[static_cast<size_t>(i % EMS_SYMBOLS)]);
    }
    address_order.clear();
    for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) address_order.push_back(e->start_address);
    switches = g_ems.switches;
    timer = LoopTimer{};
  }
  void TearDown(const benchmark::State&) override {
    clear_symbol_table();
    set_symbol_storage(nullptr);
    ems_release();
    emm_remove();
  }
  void finish(benchmark::State& state, size_t lookups) {
    if (!ok) state.SkipWithError("the table could not be filled or a lookup failed");
    per_item(state, "ns_per_lookup", timer.ns(), lookups);
    if (state.range(0) == 1) {
      state.counters["switches_per_lookup"] =
          static_cast<double>(g_ems.switches - switches) / static_cast<double>(state.iterations() * lookups);
    }
  }
  bool ok = true;
  std::vector<std::string> random_names;  // LOOKUPS symbols drawn at random
  std::vector<uint32_t> random_values;
  std::vector<uint32_t> address_order;
  uint64_t switches = 0;
  LoopTimer timer;
};

BENCHMARK_DEFINE_F(SmallTable, ByNameRandom)(benchmark::State& state) {
  size_t found = 0;
  for (auto _ : state)
    for (size_t i = 0; i < random_names.size(); ++i) {
      // The entry is read, as every caller of a lookup reads it.
      const SymbolEntry* e = find_symbol(random_names[i].c_str());
      found += e && e->start_address == random_values[i];
    }
  if (found != state.iterations() * random_names.size()) ok = false;
  finish(state, random_names.size());
}
BENCHMARK_REGISTER_F(SmallTable, ByNameRandom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(SmallTable, ValueByNameRandom)(benchmark::State& state) {
  // symbol_value: what an expression or the assembler asks of a name.
  size_t found = 0;
  uint32_t value = 0;
  for (auto _ : state)
    for (size_t i = 0; i < random_names.size(); ++i)
      found += symbol_value(random_names[i].c_str(), &value) == 1 && value == random_values[i];
  if (found != state.iterations() * random_names.size()) ok = false;
  finish(state, random_names.size());
}
BENCHMARK_REGISTER_F(SmallTable, ValueByNameRandom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(SmallTable, AtAddressRandom)(benchmark::State& state) {
  size_t found = 0;
  for (auto _ : state)
    for (uint32_t value : random_values) {
      const SymbolEntry* e = find_symbol_at(value);
      found += e && e->start_address == value;
    }
  if (found != state.iterations() * random_values.size()) ok = false;
  finish(state, random_values.size());
}
BENCHMARK_REGISTER_F(SmallTable, AtAddressRandom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(SmallTable, NameAtAddressRandom)(benchmark::State& state) {
  // symbol_name_at: what the disassembler and the trace display ask.
  size_t found = 0;
  for (auto _ : state)
    for (uint32_t value : random_values) found += symbol_name_at(value) != nullptr;
  if (found != state.iterations() * random_values.size()) ok = false;
  finish(state, random_values.size());
}
BENCHMARK_REGISTER_F(SmallTable, NameAtAddressRandom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(SmallTable, AtAddressInOrder)(benchmark::State& state) {
  size_t found = 0;
  for (auto _ : state)
    for (uint32_t a : address_order) {
      const SymbolEntry* e = find_symbol_at(a);
      found += e && e->start_address == a;
    }
  if (found != state.iterations() * address_order.size()) ok = false;
  finish(state, address_order.size());
}
BENCHMARK_REGISTER_F(SmallTable, AtAddressInOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// --- What one block switch costs on this machine --------------------------------
//
// A 64 KB frame shows one of 32 blocks of a memory file; blocks are switched
// in a random order and one entry-sized piece is read after each switch:
//   map       the block is mapped over the frame (what the stand-in does);
//   unread    the same without the read, for the part the mapping takes;
//   populate  the same with the page tables filled at once (MAP_POPULATE);
//   move      every block keeps a mapping of its own, which is moved into
//             the frame and back out (mremap), page tables and all.

enum FrameSwitch { SWITCH_MAP, SWITCH_UNREAD, SWITCH_POPULATE, SWITCH_MOVE };

void BM_FrameSwitch(benchmark::State& state, FrameSwitch how) {
  constexpr size_t BLOCK = 65536;
  constexpr int BLOCKS = 32;
  const int pool = memfd_create("kev68k-frame-bench", MFD_CLOEXEC);
  if (pool < 0 || ftruncate(pool, static_cast<off_t>(BLOCK * BLOCKS)) != 0) {
    state.SkipWithError("no memory file");
    return;
  }
  auto* frame =
      static_cast<uint8_t*>(mmap(nullptr, BLOCK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  auto* parked = static_cast<uint8_t*>(
      mmap(nullptr, BLOCK * BLOCKS, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, pool, 0));
  for (int b = 0; b < BLOCKS; ++b) std::memset(parked + b * BLOCK, b, BLOCK);
  std::mt19937 rng(2024);
  std::vector<int> order(4096);
  for (int& b : order) b = static_cast<int>(rng() % BLOCKS);
  int current = 0;
  if (how == SWITCH_MOVE) {
    mremap(parked, BLOCK, BLOCK, MREMAP_MAYMOVE | MREMAP_FIXED, frame);
  } else {
    munmap(parked, BLOCK * BLOCKS);
    mmap(frame, BLOCK, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, pool, 0);
  }
  size_t wrong = 0, switches = 0, at = 0;
  const LoopTimer timer;
  for (auto _ : state) {
    for (int b : order) {
      if (b == current) continue;
      if (how == SWITCH_MOVE) {
        mremap(frame, BLOCK, BLOCK, MREMAP_MAYMOVE | MREMAP_FIXED, parked + current * BLOCK);
        mremap(parked + b * BLOCK, BLOCK, BLOCK, MREMAP_MAYMOVE | MREMAP_FIXED, frame);
      } else {
        const int flags = MAP_SHARED | MAP_FIXED | (how == SWITCH_POPULATE ? MAP_POPULATE : 0);
        mmap(frame, BLOCK, PROT_READ | PROT_WRITE, flags, pool, static_cast<off_t>(b * BLOCK));
      }
      current = b;
      ++switches;
      at = (at + 112 * 97) % BLOCK;
      if (how != SWITCH_UNREAD) wrong += frame[at] != b;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(switches));
  state.counters["ns_per_switch"] = switches ? timer.ns() / static_cast<double>(switches) : 0;
  if (wrong) state.SkipWithError("the frame showed another block");
  munmap(frame, BLOCK);
  if (how == SWITCH_MOVE) munmap(parked, BLOCK * BLOCKS);
  close(pool);
}
BENCHMARK_CAPTURE(BM_FrameSwitch, map, SWITCH_MAP)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameSwitch, unread, SWITCH_UNREAD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameSwitch, populate, SWITCH_POPULATE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameSwitch, move, SWITCH_MOVE)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
