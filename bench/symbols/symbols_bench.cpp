// Symbol table at 100 000 symbols: inserting them one by one and as bulk
// loads into a paged store, then looking them up by name, at an address and
// below an address.
#include <benchmark/benchmark.h>

#include <new>
#include <random>
#include <string>
#include <vector>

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

}  // namespace

BENCHMARK_MAIN();
