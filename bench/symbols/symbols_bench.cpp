// Symbol table at 100 000 symbols: inserting them one by one and as bulk
// loads into a paged store, then looking them up by name, at an address and
// below an address. Then the same lookups with the entries in expanded
// memory (the stand-in manager with 2048 pages) against host memory, at the
// 17 000 symbols that expanded memory's 32 blocks hold, entered in address
// order as a sorted symbol file is: looked up in a random order (nearly
// every lookup switches blocks) and in address order (as a disassembly
// or trace listing names its addresses).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "language/ems_symbol_storage.h"
#include "language/expanded_memory.h"
#include "platform/ems_manager.h"
#include "symbols/symbols.h"

namespace {

constexpr int SYMBOLS = 100000;
constexpr int LOOKUPS = 100000;

// A program of 1 MB with 100 modules: many symbols share each 16 KB bucket.
struct Workload {
  std::vector<std::string> names;
  std::vector<uint32_t> values;
  std::vector<int> lookup_order;
  std::vector<uint32_t> probe_addresses;
};

const Workload& workload() {
  static const Workload w = [] {
    Workload w;
    std::mt19937 rng(2024);
    for (int i = 0; i < SYMBOLS; ++i) {
      w.names.push_back("MOD" + std::to_string(i % 100) + ".sym_" + std::to_string(i));
      w.values.push_back(rng() % 0x100000);
    }
    for (int i = 0; i < LOOKUPS; ++i) {
      w.lookup_order.push_back(static_cast<int>(rng() % SYMBOLS));
      w.probe_addresses.push_back(rng() % 0x100000);
    }
    return w;
  }();
  return w;
}

void* paged_allocate(size_t size, uint16_t* page) {
  *page = 1;
  return ::operator new (size, std::align_val_t{alignof(SymbolEntry)}, std::nothrow);
}
void paged_release(void* memory, uint16_t) {
  ::operator delete (memory, std::align_val_t{alignof(SymbolEntry)});
}
bool paged_select(uint16_t) { return true; }
const SymbolStorage paged_store{true, paged_allocate, paged_release, paged_select};

void fill_one_by_one() {
  const Workload& w = workload();
  for (int i = 0; i < SYMBOLS; ++i) insert_symbol(program_symbol_template(w.values[i]), w.names[i].c_str());
}

void BM_InsertOneByOne(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    clear_symbol_table();
    state.ResumeTiming();
    fill_one_by_one();
  }
  state.SetItemsProcessed(state.iterations() * SYMBOLS);
  clear_symbol_table();
}
BENCHMARK(BM_InsertOneByOne)->Unit(benchmark::kMillisecond);

void BM_InsertBulkLoads(benchmark::State& state) {
  // Bulk loads collect at most 10 000 entries each, so the 100 000 symbols
  // come in ten /FAST loads, each merged into the table at its end.
  const Workload& w = workload();
  clear_symbol_table();
  set_symbol_storage(&paged_store);
  for (auto _ : state) {
    state.PauseTiming();
    clear_symbol_table();
    state.ResumeTiming();
    for (int load = 0; load < SYMBOLS / 10000; ++load) {
      begin_symbol_load(true);
      for (int i = load * 10000; i < (load + 1) * 10000; ++i)
        enter_loaded_symbol(w.names[i].c_str(), w.values[i]);
      end_symbol_load();
    }
  }
  if (symbol_count() != SYMBOLS) state.SkipWithError("bulk loads lost symbols");
  state.SetItemsProcessed(state.iterations() * SYMBOLS);
  clear_symbol_table();
  set_symbol_storage(nullptr);
}
BENCHMARK(BM_InsertBulkLoads)->Unit(benchmark::kMillisecond);

void BM_LoadReplacingByName(benchmark::State& state) {
  // A second LOAD of the same symbols: every line finds and replaces its entry.
  const Workload& w = workload();
  clear_symbol_table();
  fill_one_by_one();
  for (auto _ : state) {
    begin_symbol_load(false);
    for (int i = 0; i < SYMBOLS; ++i) enter_loaded_symbol(w.names[i].c_str(), w.values[i] ^ 0x10);
    end_symbol_load();
  }
  state.SetItemsProcessed(state.iterations() * SYMBOLS);
  clear_symbol_table();
}
BENCHMARK(BM_LoadReplacingByName)->Unit(benchmark::kMillisecond);

class FilledTable : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    clear_symbol_table();
    fill_one_by_one();
  }
  void TearDown(const benchmark::State&) override { clear_symbol_table(); }
};

BENCHMARK_DEFINE_F(FilledTable, BM_LookupByName)(benchmark::State& state) {
  const Workload& w = workload();
  int found = 0;
  for (auto _ : state)
    for (int i : w.lookup_order) found += find_symbol(w.names[i].c_str()) != nullptr;
  if (found != static_cast<int>(state.iterations()) * LOOKUPS) state.SkipWithError("a name was not found");
  state.SetItemsProcessed(state.iterations() * LOOKUPS);
}
BENCHMARK_REGISTER_F(FilledTable, BM_LookupByName)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(FilledTable, BM_LookupAtAddress)(benchmark::State& state) {
  const Workload& w = workload();
  for (auto _ : state)
    for (int i : w.lookup_order) benchmark::DoNotOptimize(find_symbol_at(w.values[i]));
  state.SetItemsProcessed(state.iterations() * LOOKUPS);
}
BENCHMARK_REGISTER_F(FilledTable, BM_LookupAtAddress)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(FilledTable, BM_LookupBelowAddress)(benchmark::State& state) {
  const Workload& w = workload();
  for (auto _ : state)
    for (uint32_t a : w.probe_addresses) benchmark::DoNotOptimize(find_symbol_below(a));
  state.SetItemsProcessed(state.iterations() * LOOKUPS);
}
BENCHMARK_REGISTER_F(FilledTable, BM_LookupBelowAddress)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(FilledTable, BM_LookupWildcardScan)(benchmark::State& state) {
  // For scale: a wildcard search has to walk the whole table.
  for (auto _ : state) benchmark::DoNotOptimize(find_symbol("*.no_such_*"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_REGISTER_F(FilledTable, BM_LookupWildcardScan)->Unit(benchmark::kMillisecond);

// --- Expanded memory against host memory ------------------------------------

constexpr int EMS_SYMBOLS = 17000;  // the 32 blocks hold 17 472 entries

// Fills the table with the first EMS_SYMBOLS symbols of the workload, in
// host memory (range 0) or in expanded memory (range 1).
class SmallTable : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State& state) override {
    clear_symbol_table();
    ok = true;
    if (state.range(0) == 1) {
      ok = emm_install(2048) && ems_init() && set_symbol_storage(ems_symbol_storage());
    }
    // In address order, as a symbol file that mkload sorted is loaded.
    const Workload& w = workload();
    std::vector<int> sorted(EMS_SYMBOLS);
    for (int i = 0; i < EMS_SYMBOLS; ++i) sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) { return w.values[a] < w.values[b]; });
    for (int i : sorted) {
      if (!ok) break;
      ok = insert_symbol(program_symbol_template(w.values[i]), w.names[i].c_str()) != nullptr;
    }
    random_order.clear();
    for (int i : w.lookup_order) random_order.push_back(i % EMS_SYMBOLS);
    address_order.clear();
    for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) address_order.push_back(e->start_address);
    switches = g_ems.switches;
  }
  void TearDown(const benchmark::State& state) override {
    clear_symbol_table();
    set_symbol_storage(nullptr);
    ems_release();
    emm_remove();
    (void)state;
  }
  void finish(benchmark::State& state, size_t lookups) {
    if (!ok) state.SkipWithError("the table could not be filled");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lookups));
    if (state.range(0) == 1) {
      state.counters["switches_per_lookup"] =
          static_cast<double>(g_ems.switches - switches) / static_cast<double>(state.iterations() * lookups);
    }
  }
  bool ok = true;
  std::vector<int> random_order;
  std::vector<uint32_t> address_order;
  uint64_t switches = 0;
};

BENCHMARK_DEFINE_F(SmallTable, ByNameRandom)(benchmark::State& state) {
  const Workload& w = workload();
  size_t found = 0;
  for (auto _ : state)
    for (int i : random_order) found += find_symbol(w.names[i].c_str()) != nullptr;
  if (found != state.iterations() * random_order.size()) ok = false;
  finish(state, random_order.size());
}
BENCHMARK_REGISTER_F(SmallTable, ByNameRandom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(SmallTable, AtAddressRandom)(benchmark::State& state) {
  const Workload& w = workload();
  size_t found = 0;
  for (auto _ : state)
    for (int i : random_order) found += find_symbol_at(w.values[i]) != nullptr;
  if (found != state.iterations() * random_order.size()) ok = false;
  finish(state, random_order.size());
}
BENCHMARK_REGISTER_F(SmallTable, AtAddressRandom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(SmallTable, AtAddressInOrder)(benchmark::State& state) {
  size_t found = 0;
  for (auto _ : state)
    for (uint32_t a : address_order) found += find_symbol_at(a) != nullptr;
  if (found != state.iterations() * address_order.size()) ok = false;
  finish(state, address_order.size());
}
BENCHMARK_REGISTER_F(SmallTable, AtAddressInOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
