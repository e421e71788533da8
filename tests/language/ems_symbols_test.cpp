// The symbol table kept in expanded memory: what fits, what a large load
// does, and that the table lists the same either way.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "language/ems_symbol_storage.h"
#include "language/expanded_memory.h"
#include "platform/ems_manager.h"
#include "shell/errors.h"
#include "symbols/symbols.h"

namespace {

// Entries per block: an entry takes its size, the 4-byte header and the
// 4-byte gap that aligns it, rounded up to 8 bytes.
constexpr size_t ENTRY_CHUNK = (sizeof(SymbolEntry) + 8 + 7) / 8 * 8;
constexpr uint32_t ENTRIES_PER_BLOCK = EMS_BLOCK_BYTES / ENTRY_CHUNK;
constexpr uint32_t EMS_CAPACITY = ENTRIES_PER_BLOCK * EMS_BLOCKS_MAX;

using Listing = std::vector<std::tuple<uint16_t, std::string, uint32_t>>;

Listing listing() {
  Listing l;
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol())
    l.emplace_back(e->number, symbol_full_name(e), e->start_address);
  return l;
}

class EmsSymbolsTest : public ::testing::Test {
 protected:
  void SetUp() override { use_host(); }
  void TearDown() override { use_host(); }
  static void use_host() {
    end_symbol_load();
    clear_symbol_table();
    set_symbol_storage(nullptr);
    ems_release();
    emm_remove();
  }
  // Expanded memory as --ems=PAGES gives it.
  static void use_ems(uint16_t pages) {
    use_host();
    ASSERT_TRUE(emm_install(pages));
    ASSERT_TRUE(ems_init());
    ASSERT_EQ(set_symbol_storage(ems_symbol_storage()), 1);
  }
  // `loads` loads of `per_load` symbols each, as LOAD /FAST of files that
  // mkload wrote (sorted by address); a load ends at its first failing
  // line, as LOAD does. Returns the lines that failed.
  static int load_sorted(int loads, int per_load) {
    int failures = 0;
    char name[32];
    for (int load = 0; load < loads; ++load) {
      begin_symbol_load(true);
      for (int i = 0; i < per_load; ++i) {
        const int n = load * per_load + i;
        std::snprintf(name, sizeof name, "M%d.sym_%d", n / 1000, n);
        if (!enter_loaded_symbol(name, static_cast<uint32_t>(n) * 8)) {
          ++failures;
          break;
        }
      }
      end_symbol_load();
    }
    return failures;
  }
};

TEST_F(EmsSymbolsTest, EntriesFillThe32BlocksAndNoMore) {
  use_ems(2048);
  EXPECT_EQ(ENTRIES_PER_BLOCK, 546u);  // 120-byte chunks on this build
  std::vector<int> per_block(EMS_BLOCKS_MAX + 1, 0);
  uint32_t inserted = 0;
  while (SymbolEntry* e = insert_symbol(program_symbol_template(inserted * 4), "S")) {
    ASSERT_GE(e->page, 1);
    ASSERT_LE(e->page, EMS_BLOCKS_MAX);
    ++per_block[e->page];
    ++inserted;
  }
  EXPECT_EQ(inserted, EMS_CAPACITY);
  for (int page = 1; page <= EMS_BLOCKS_MAX; ++page) EXPECT_EQ(per_block[page], 546) << page;
  EXPECT_EQ(symbol_count(), EMS_CAPACITY);
  // Deleting one makes room for exactly one more.
  ASSERT_NE(find_symbol_at(100 * 4), nullptr);
  delete_symbol();
  EXPECT_NE(insert_symbol(program_symbol_template(1), "S"), nullptr);
  EXPECT_EQ(insert_symbol(program_symbol_template(2), "S"), nullptr);
  // Clearing the table gives every chunk back.
  clear_symbol_table();
  for (int b = 0; b < EMS_BLOCKS_MAX; ++b) EXPECT_EQ(ems_block_chunks(b).size(), 1u) << b;
}

TEST_F(EmsSymbolsTest, ALoadThatFitsListsTheSameAsInHostMemory) {
  // A load into expanded memory collects at most 10000 entries; the one that
  // takes the last place ends the load, so this one stays below.
  ASSERT_EQ(load_sorted(1, 9999), 0);
  const Listing host = listing();
  ASSERT_EQ(host.size(), 9999u);
  use_ems(2048);
  ASSERT_EQ(load_sorted(1, 9999), 0);
  EXPECT_EQ(listing(), host);
  // The same names find the same entries, by name, address and number.
  for (int n : {0, 1, 4999, 9998}) {
    char name[32];
    std::snprintf(name, sizeof name, "M%d.sym_%d", n / 1000, n);
    SymbolEntry* e = find_symbol(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->start_address, static_cast<uint32_t>(n) * 8);
    EXPECT_EQ(find_symbol_at(static_cast<uint32_t>(n) * 8), find_symbol(name));
    EXPECT_STREQ(symbol_full_name(find_symbol_number(static_cast<uint16_t>(n + 1))), name);
  }
}

TEST_F(EmsSymbolsTest, OneHundredThousandSymbolsFillExpandedMemoryAndListTheSameAsFarAsTheyGo) {
  // In host memory all of them load; expanded memory holds what its 32
  // blocks take, and each entry it holds lists as in host memory.
  ASSERT_EQ(load_sorted(20, 5000), 0);
  const Listing host = listing();
  ASSERT_EQ(host.size(), 100000u);
  use_ems(2048);
  EXPECT_EQ(load_sorted(20, 5000), 17);  // the fourth load fills it, the 16 after it fail at once
  EXPECT_STREQ(error_text(), "Event table is full - not enough host memory.\n");
  const Listing ems = listing();
  ASSERT_EQ(ems.size(), EMS_CAPACITY);
  EXPECT_EQ(ems, Listing(host.begin(), host.begin() + EMS_CAPACITY));
}

}  // namespace
