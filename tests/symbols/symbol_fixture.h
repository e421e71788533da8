// Shared set-up of the symbol table tests: a fresh table and settings for
// every test, and a paged test storage that can run out or refuse a page.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "language/ems_symbol_storage.h"
#include "language/expanded_memory.h"
#include "platform/ems_manager.h"
#include "symbols/symbols.h"
#include "tests/symbols/error_standin.h"

// The storage the tests run on: host memory, or, when the environment says
// KEV_SYMBOL_STORE=ems, expanded memory on the stand-in manager (2048
// pages, so the 32 blocks the table can use).
inline const SymbolStorage* test_storage() {
  static const SymbolStorage* storage = [] {
    const char* store = std::getenv("KEV_SYMBOL_STORE");
    if (!store || std::strcmp(store, "ems") != 0) return static_cast<const SymbolStorage*>(nullptr);
    if (!emm_install(2048) || !ems_init()) return static_cast<const SymbolStorage*>(nullptr);
    return ems_symbol_storage();
  }();
  return storage;
}
inline bool on_expanded_memory() { return test_storage() != nullptr; }

// A paged store in host memory: entries go to page 1 + (n / per_page),
// allocation stops after `limit` entries, and selecting a page listed in
// `broken_pages` fails.
struct TestPagedStore {
  static inline size_t limit = SIZE_MAX;
  static inline size_t allocated = 0;
  static inline size_t live = 0;
  static inline size_t selects = 0;
  static inline size_t per_page = 100;
  static inline std::set<uint16_t> broken_pages;

  static void* allocate(size_t size, uint16_t* page) {
    if (allocated >= limit) return nullptr;
    *page = static_cast<uint16_t>(1 + allocated / per_page);
    ++allocated;
    ++live;
    return ::operator new (size, std::align_val_t{alignof(SymbolEntry)});
  }
  static void release(void* memory, uint16_t) {
    --live;
    ::operator delete (memory, std::align_val_t{alignof(SymbolEntry)});
  }
  static bool select(uint16_t page) {
    ++selects;
    return broken_pages.count(page) == 0;
  }
  static void reset() {
    limit = SIZE_MAX;
    allocated = live = selects = 0;
    per_page = 100;
    broken_pages.clear();
  }
  static const SymbolStorage* storage() {
    static const SymbolStorage s{true, allocate, release, select};
    return &s;
  }
};

// A paged store that behaves like expanded memory: one page at a time sits
// in a fixed frame, so entries on different pages share addresses, and an
// entry read without selecting its page first shows another page's data.
struct FrameStore {
  static constexpr size_t slot_bytes =
      (sizeof(SymbolEntry) + alignof(SymbolEntry) - 1) / alignof(SymbolEntry) * alignof(SymbolEntry);
  static constexpr size_t slots_per_page = 4;
  alignas(alignof(SymbolEntry)) static inline unsigned char frame[slot_bytes * slots_per_page];
  static inline std::vector<std::vector<unsigned char>> pages;  // page n lives at index n - 1
  static inline std::vector<std::vector<bool>> used;
  static inline uint16_t mapped = 0;
  static inline size_t violations = 0;  // releases of memory whose page was not mapped

  static bool select(uint16_t page) {
    if (page == 0 || page > pages.size()) return false;
    if (page == mapped) return true;
    if (mapped) std::memcpy(pages[mapped - 1].data(), frame, sizeof frame);
    std::memcpy(frame, pages[page - 1].data(), sizeof frame);
    mapped = page;
    return true;
  }
  static void* allocate(size_t size, uint16_t* page) {
    if (size > slot_bytes) return nullptr;
    for (size_t p = 0;; ++p) {
      if (p == pages.size()) {
        pages.emplace_back(sizeof frame, 0xA5);
        used.emplace_back(slots_per_page, false);
      }
      for (size_t slot = 0; slot < slots_per_page; ++slot) {
        if (used[p][slot]) continue;
        used[p][slot] = true;
        *page = static_cast<uint16_t>(p + 1);
        select(*page);
        return frame + slot * slot_bytes;
      }
    }
  }
  static void release(void* memory, uint16_t page) {
    if (page != mapped) ++violations;
    const size_t slot = (static_cast<unsigned char*>(memory) - frame) / slot_bytes;
    used[page - 1][slot] = false;
    std::memset(memory, 0xA5, slot_bytes);  // a stale reader sees garbage
  }
  static size_t live() {
    size_t n = 0;
    for (const auto& page : used) n += std::count(page.begin(), page.end(), true);
    return n;
  }
  static void reset() {
    pages.clear();
    used.clear();
    mapped = 0;
    violations = 0;
  }
  static const SymbolStorage* storage() {
    static const SymbolStorage s{true, allocate, release, select};
    return &s;
  }
};

class SymbolTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
  void TearDown() override { reset_all(); }

  static void reset_all() {
    end_symbol_load();
    symbol_load_hooks = SymbolLoadHooks{};
    clear_symbol_table();
    set_symbol_storage(test_storage());
    TestPagedStore::reset();
    FrameStore::reset();
    reset_symbol_display_settings();
    reset_last_error();
  }

  // A program symbol at `value` under `name`.
  static SymbolEntry* add(const char* name, uint32_t value) {
    return insert_symbol(program_symbol_template(value), name);
  }

  // Display names of every entry in address order.
  static std::vector<std::string> all_names() {
    std::vector<std::string> names;
    for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) names.push_back(symbol_display_name(e));
    return names;
  }

  // Display names of every match of `pattern` in address order.
  static std::vector<std::string> matches(const char* pattern) {
    std::vector<std::string> names;
    for (SymbolEntry* e = find_symbol(pattern); e; e = find_next_symbol())
      names.push_back(symbol_display_name(e));
    return names;
  }

  static std::vector<std::string> module_names() {
    std::vector<std::string> names;
    for (const ModuleEntry* m = first_module(); m; m = m->next) names.push_back(m->name);
    return names;
  }
};

using Names = std::vector<std::string>;
