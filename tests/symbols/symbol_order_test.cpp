// The address order: bucket chains, lookups by address and number, walking
// and deleting, source-line symbols. A randomized run checks every address
// lookup against a literal reading of the bucket walk.
#include <algorithm>
#include <random>

#include "tests/symbols/symbol_fixture.h"

namespace {

using SymbolOrder = SymbolTest;

// Walks the table and checks that the chains agree with the walk: each
// entry's `next` is the following entry when that one is in the same
// bucket, and the order is bucket, then start address. Everything is read
// while the walk stands on the entry, so this also holds for a paged store.
void expect_chains_consistent() {
  struct Seen {
    SymbolEntry* entry;
    uint16_t page;
    SymbolEntry* next;
    uint16_t next_page;
    uint32_t start;
    std::string name;
  };
  std::vector<Seen> walk;
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol())
    walk.push_back(Seen{e, e->page, e->next, e->next_page, e->start_address, e->name});
  ASSERT_EQ(walk.size(), symbol_count());
  for (size_t i = 0; i < walk.size(); ++i) {
    const Seen& e = walk[i];
    const Seen* after = i + 1 < walk.size() ? &walk[i + 1] : nullptr;
    const bool same_bucket = after && symbol_bucket(after->start) == symbol_bucket(e.start);
    EXPECT_EQ(e.next, same_bucket ? after->entry : nullptr) << "entry " << e.name;
    if (same_bucket) {
      EXPECT_EQ(e.next_page, after->page) << "entry " << e.name;
    }
    if (after) {
      const int b0 = symbol_bucket(e.start), b1 = symbol_bucket(after->start);
      EXPECT_TRUE(b0 < b1 || (b0 == b1 && e.start <= after->start)) << e.name;
    }
  }
}

TEST_F(SymbolOrder, EqualAddressesKeepInsertionOrder) {
  add("SECOND_BUCKET", 0x4000);
  add("FIRST", 0x1000);
  add("AGAIN", 0x1000);
  add("EARLY", 0x0FFF);
  add("THIRD", 0x1000);
  EXPECT_EQ(all_names(), (Names{"EARLY", "FIRST", "AGAIN", "THIRD", "SECOND_BUCKET"}));
  SymbolEntry* e = find_symbol_at(0x1000);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "FIRST");
  EXPECT_STREQ(next_symbol()->name, "AGAIN");
  EXPECT_STREQ(next_symbol()->name, "THIRD");
  expect_chains_consistent();
}

TEST_F(SymbolOrder, FindAtAndFromAcrossBuckets) {
  add("A", 0x0010);
  add("B", 0x3FFF);
  add("C", 0x10000);
  add("D", 0xFFFFFF);
  EXPECT_EQ(find_symbol_at(0x11), nullptr);
  EXPECT_EQ(current_symbol(), nullptr);  // a miss clears the current entry
  EXPECT_STREQ(find_symbol_at(0x3FFF)->name, "B");
  EXPECT_STREQ(find_symbol_from(0x11)->name, "B");
  EXPECT_STREQ(find_symbol_from(0x4000)->name, "C");
  EXPECT_STREQ(find_symbol_from(0x10000)->name, "C");
  EXPECT_STREQ(find_symbol_from(0x10001)->name, "D");
  EXPECT_EQ(find_symbol_from(0x1000000 - 0), nullptr);
  EXPECT_STREQ(find_symbol_from(0)->name, "A");
}

TEST_F(SymbolOrder, FindBelowEdges) {
  EXPECT_EQ(find_symbol_below(0x1000), nullptr);  // empty table
  add("LOW", 0x1000);
  add("MID", 0x8000);
  add("MID2", 0x8000);
  add("HIGH", 0x20000);
  EXPECT_EQ(find_symbol_below(0x0FFF), nullptr);            // below every entry
  EXPECT_STREQ(find_symbol_below(0xFFFFFF)->name, "HIGH");  // above every entry
  EXPECT_STREQ(find_symbol_below(0x1000)->name, "LOW");
  EXPECT_STREQ(find_symbol_below(0x7FFF)->name, "LOW");   // through empty buckets
  EXPECT_STREQ(find_symbol_below(0x8000)->name, "MID");   // equal: the first one
  EXPECT_STREQ(find_symbol_below(0x8001)->name, "MID2");  // below: the last one
  EXPECT_STREQ(current_symbol()->name, "MID2");
}

TEST_F(SymbolOrder, FindByNumber) {
  add("A", 0x300);
  add("B", 0x100);
  add("C", 0x200);
  EXPECT_STREQ(find_symbol_number(2)->name, "B");
  EXPECT_EQ(find_symbol_number(9), nullptr);
  set_symbol_number(2);
  add("D", 0x50);  // a second number 2: the first in address order wins
  EXPECT_STREQ(find_symbol_number(2)->name, "D");
  EXPECT_EQ(symbol_number_counter(), 3);
}

TEST_F(SymbolOrder, NextSymbolCrossesBucketsAndEnds) {
  add("A", 0x0);
  add("B", 0x7FFF);
  add("C", 0xFFC000);
  ASSERT_STREQ(first_symbol()->name, "A");
  EXPECT_STREQ(next_symbol()->name, "B");
  EXPECT_STREQ(next_symbol()->name, "C");
  EXPECT_EQ(next_symbol(), nullptr);
  EXPECT_EQ(next_symbol(), nullptr);
}

TEST_F(SymbolOrder, DeleteReturnsTheFollowerEvenInAnotherBucket) {
  add("A", 0x10);
  add("B", 0x20);
  add("C", 0x50000);
  ASSERT_NE(find_symbol_at(0x20), nullptr);
  SymbolEntry* e = delete_symbol();
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "C");
  EXPECT_EQ(current_symbol(), e);
  EXPECT_EQ(delete_symbol(), nullptr);  // deleting the last entry
  EXPECT_EQ(all_names(), (Names{"A"}));
  EXPECT_EQ(delete_symbol(), nullptr);  // nothing current
  EXPECT_EQ(all_names(), (Names{"A"}));
  // Deleting the head of a bucket relinks the bucket.
  add("A2", 0x10);
  ASSERT_NE(find_symbol_at(0x10), nullptr);
  EXPECT_STREQ(delete_symbol()->name, "A2");
  EXPECT_EQ(all_names(), (Names{"A2"}));
  expect_chains_consistent();
}

TEST_F(SymbolOrder, WalkingAndDeletingEmptiesTheTable) {
  for (uint32_t a = 0; a < 50; ++a) add("S", a * 0x1235);
  // Delete the odd addresses in one walk, then the rest in another.
  for (SymbolEntry* e = first_symbol(); e;) e = (e->start_address & 1) ? delete_symbol() : next_symbol();
  EXPECT_EQ(symbol_count(), 25u);
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) EXPECT_EQ(e->start_address & 1, 0u);
  SymbolEntry* e = first_symbol();
  int n = 0;
  while (e) {
    e = delete_symbol();
    ++n;
  }
  EXPECT_EQ(n, 25);
  EXPECT_EQ(symbol_count(), 0u);
  EXPECT_EQ(first_module(), nullptr);
}

TEST_F(SymbolOrder, ClearRestartsNumbering) {
  add("A", 1);
  add("B", 2);
  clear_symbol_table();
  EXPECT_EQ(symbol_count(), 0u);
  EXPECT_EQ(first_module(), nullptr);
  EXPECT_EQ(find_symbol("A"), nullptr);
  EXPECT_EQ(add("C", 3)->number, 1);
}

TEST_F(SymbolOrder, StartAddressChangedInPlaceDoesNotBreakTheOrder) {
  add("A", 0x10);
  SymbolEntry* b = add("B", 0x20);
  add("C", 0x30);
  b->start_address = 0x900000;  // a caller's mistake: the entry stays where it was linked
  ASSERT_EQ(find_symbol("B"), b);
  EXPECT_STREQ(delete_symbol()->name, "C");
  EXPECT_EQ(all_names(), (Names{"A", "C"}));
  expect_chains_consistent();
}

TEST_F(SymbolOrder, ReinsertMovesAnEntryKeepingItsNumber) {
  add("A", 0x100);
  SymbolEntry* loop = add("LOOP", 0x200);
  add("B", 0x300);
  SymbolEntry moved = *loop;
  moved.start_address = 0x50000;
  moved.end_address = 0x500FF;
  moved.break_use = 1;
  ASSERT_EQ(find_symbol("LOOP"), loop);
  SymbolEntry* e = reinsert_symbol(moved, "LOOP");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(current_symbol(), e);
  EXPECT_EQ(e->number, 2);
  EXPECT_EQ(e->end_address, 0x500FFu);
  EXPECT_EQ(e->break_use, 1);
  EXPECT_EQ(all_names(), (Names{"A", "B", "LOOP"}));
  EXPECT_EQ(find_symbol_at(0x200), nullptr);
  EXPECT_EQ(find_symbol("NONE"), nullptr);
  EXPECT_EQ(reinsert_symbol(moved, "LOOP"), nullptr);  // nothing current: nothing changes
  EXPECT_EQ(symbol_count(), 3u);
  expect_chains_consistent();
}

// --- Source-line symbols ------------------------------------------------------

TEST_F(SymbolOrder, LineSymbolAtFindsTheFirstHashEntryAtTheAddress) {
  add("MAIN.start", 0x1000);
  add("MAIN.#10", 0x1000);
  add("MAIN.#11", 0x1000);
  add("MAIN.#12", 0x1004);
  EXPECT_STREQ(line_symbol_at(0x1000), "MAIN.#10");
  EXPECT_STREQ(line_symbol_at(0x1004), "MAIN.#12");
  EXPECT_EQ(line_symbol_at(0x1002), nullptr);
  add("#5", 0x2000);
  EXPECT_STREQ(line_symbol_at(0x2000), "#5");  // module $$ is not shown
}

TEST_F(SymbolOrder, LineSymbolNearFollowsTheModuleOfTheEntryBelow) {
  add("MAIN.start", 0x1000);
  add("MAIN.#10", 0x1002);
  add("UTIL.copy", 0x2000);
  add("UTIL.#3", 0x2010);
  add("OTHER.x", 0x2800);
  add("MAIN.#20", 0x3000);
  // Same module as the entry below: the next line symbol.
  EXPECT_STREQ(line_symbol_near(0x1001), "MAIN.#10");
  EXPECT_STREQ(line_symbol_near(0x1002), "MAIN.#10");
  EXPECT_STREQ(line_symbol_near(0x2004), "UTIL.#3");
  EXPECT_STREQ(line_symbol_near(0x2000), "UTIL.#3");
  // The next line symbol is in another module, and the entry below is a
  // line symbol itself: that one.
  EXPECT_STREQ(line_symbol_near(0x2020), "UTIL.#3");
  EXPECT_STREQ(line_symbol_near(0x1004), "MAIN.#10");  // next #3 is UTIL's; below is MAIN.#10
  // Another module ahead and a plain symbol below: nothing.
  EXPECT_EQ(line_symbol_near(0x2900), nullptr);
  // Nothing at or above: nothing.
  EXPECT_EQ(line_symbol_near(0x3001), nullptr);
  // Nothing below at all: nothing.
  EXPECT_EQ(line_symbol_near(0x0100), nullptr);
}

// --- Randomized check against a literal model -------------------------------

struct ModelEntry {
  uint32_t start;
  uint32_t order;
  std::string name;
};

int model_bucket(uint32_t a) { return static_cast<int>((a & 0xFFFFFF) >> 14); }

// The address order as the bucket chains define it.
std::vector<ModelEntry> model_order(std::vector<ModelEntry> m) {
  std::stable_sort(m.begin(), m.end(), [](const ModelEntry& a, const ModelEntry& b) {
    if (model_bucket(a.start) != model_bucket(b.start)) return model_bucket(a.start) < model_bucket(b.start);
    if (a.start != b.start) return a.start < b.start;
    return a.order < b.order;
  });
  return m;
}

std::string model_at(const std::vector<ModelEntry>& ord, uint32_t a) {
  for (const ModelEntry& e : ord)
    if (model_bucket(e.start) == model_bucket(a) && e.start == a) return e.name;
  return "";
}

std::string model_from(const std::vector<ModelEntry>& ord, uint32_t a) {
  for (const ModelEntry& e : ord)
    if (model_bucket(e.start) >= model_bucket(a) && e.start >= a) return e.name;
  return "";
}

std::string model_below(const std::vector<ModelEntry>& ord, uint32_t a) {
  std::string last;
  for (const ModelEntry& e : ord) {
    if (e.start == a) return e.name;
    if (e.start < a) last = e.name;
  }
  return last;
}

std::string name_of(const SymbolEntry* e) { return e ? e->name : ""; }

void run_random_operations(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<ModelEntry> model;
  uint32_t order = 0;
  int next_name = 0;
  // Addresses cluster in a few buckets, with exact repeats and a few values
  // above 24 bits, which sort at the end of their bucket.
  auto random_address = [&]() -> uint32_t {
    const uint32_t base[] = {0x000000, 0x004000, 0x00C000, 0x123456, 0xFFC000};
    uint32_t a = base[rng() % 5] + rng() % 0x5000;
    if (rng() % 20 == 0) a |= 0x01000000u * (1 + rng() % 3);
    if (rng() % 4 == 0 && !model.empty()) a = model[rng() % model.size()].start;
    return a;
  };
  for (int step = 0; step < 3000; ++step) {
    const unsigned op = rng() % 10;
    if (op < 5 || model.empty()) {
      const uint32_t a = random_address();
      const std::string name = "S" + std::to_string(next_name++);
      ASSERT_NE(insert_symbol(program_symbol_template(a), name.c_str()), nullptr);
      model.push_back(ModelEntry{a, order++, name});
    } else if (op < 7) {
      const size_t victim = rng() % model.size();
      const std::vector<ModelEntry> ord = model_order(model);
      auto pos = std::find_if(ord.begin(), ord.end(),
                              [&](const ModelEntry& e) { return e.name == model[victim].name; });
      const std::string follower = std::next(pos) == ord.end() ? "" : std::next(pos)->name;
      ASSERT_NE(find_symbol(model[victim].name.c_str()), nullptr);
      ASSERT_EQ(name_of(delete_symbol()), follower);
      model.erase(model.begin() + victim);
    } else if (op == 7 && step % 7 == 0) {
      // A wildcard search that deletes some of what it finds.
      const std::string pattern = "S*" + std::to_string(rng() % 10);
      const bool sweep = rng() % 2 == 0;
      const std::vector<ModelEntry> ord = model_order(model);
      Names want, got;
      for (const ModelEntry& e : ord)
        if (wildcard_match(pattern.c_str(), e.name.c_str())) want.push_back(e.name);
      for (SymbolEntry* e = find_symbol(pattern.c_str()); e; e = find_next_symbol()) {
        got.push_back(e->name);
        if (sweep && e->start_address % 2 == 0) {
          const std::string gone = e->name;
          delete_symbol();
          model.erase(
              std::find_if(model.begin(), model.end(), [&](const ModelEntry& m) { return m.name == gone; }));
        }
      }
      ASSERT_EQ(got, want) << pattern;
    } else {
      const std::vector<ModelEntry> ord = model_order(model);
      uint32_t a = random_address() + (rng() % 3) - 1;
      a &= 0xFFFFFF;
      ASSERT_EQ(name_of(find_symbol_at(a)), model_at(ord, a)) << std::hex << a;
      ASSERT_EQ(name_of(find_symbol_from(a)), model_from(ord, a)) << std::hex << a;
      ASSERT_EQ(name_of(find_symbol_below(a)), model_below(ord, a)) << std::hex << a;
      const uint32_t high = a | 0x01000000u * (1 + rng() % 3);
      ASSERT_EQ(name_of(find_symbol_below(high)), model_below(ord, high)) << std::hex << high;
    }
  }
  const std::vector<ModelEntry> ord = model_order(model);
  Names expected;
  for (const ModelEntry& e : ord) expected.push_back(e.name);
  std::vector<std::string> walked;
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) walked.push_back(e->name);
  EXPECT_EQ(walked, expected);
  expect_chains_consistent();
}

TEST_F(SymbolOrder, RandomOperationsAgreeWithTheBucketWalk) { run_random_operations(12345); }

TEST_F(SymbolOrder, RandomOperationsAgreeInAPagedStore) {
  // Four entries per page: nearly every step changes the mapped page.
  ASSERT_EQ(set_symbol_storage(FrameStore::storage()), 1);
  run_random_operations(777);
  EXPECT_EQ(FrameStore::violations, 0u);
  EXPECT_EQ(FrameStore::live(), symbol_count());
  clear_symbol_table();
  EXPECT_EQ(FrameStore::live(), 0u);
  EXPECT_EQ(FrameStore::violations, 0u);
}

}  // namespace
