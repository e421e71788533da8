// Loading symbols: replace by name, bulk loading into a paged store, a full
// table, the final pass over the entries, and the storage seam.
#include "tests/symbols/symbol_fixture.h"

namespace {

using SymbolLoad = SymbolTest;

struct Loaded {
  const char* name;
  uint32_t value;
};

// One LOAD of the given symbols; returns how many lines were entered.
int load(const std::vector<Loaded>& symbols, bool fast) {
  begin_symbol_load(fast);
  int entered = 0;
  for (const Loaded& s : symbols) {
    if (!enter_loaded_symbol(s.name, s.value)) break;
    ++entered;
  }
  end_symbol_load();
  return entered;
}

struct Row {
  std::string name;
  uint16_t number;
  uint32_t value;
};

std::vector<Row> rows() {
  std::vector<Row> out;
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol())
    out.push_back(Row{symbol_full_name(e), e->number, e->start_address});
  return out;
}

bool operator==(const Row& a, const Row& b) {
  return a.name == b.name && a.number == b.number && a.value == b.value;
}
void PrintTo(const Row& r, std::ostream* os) {
  *os << r.name << " &" << r.number << " " << std::hex << r.value;
}

const std::vector<Loaded> first_file = {{"MAIN.start", 0x1000}, {"MAIN.#12", 0x1004}, {"UTIL.copy", 0x1100}};

TEST_F(SymbolLoad, LoadingTwiceReplacesByNameKeepingNumbersAndEventUses) {
  EXPECT_FALSE(symbol_load_replaces());
  ASSERT_EQ(load(first_file, false), 3);
  ASSERT_NE(find_symbol("MAIN.start"), nullptr);
  current_symbol()->break_use = 1;  // the symbol became a break event
  // Each replacement takes a number from the counter (4, 5) before it gets
  // its old one back, so the new symbol is &6.
  EXPECT_EQ(load({{"MAIN.start", 0x2000}, {"UTIL.copy", 0x0800}, {"UTIL.new", 0x3000}}, false), 3);
  EXPECT_EQ(rows(), (std::vector<Row>{{"UTIL.copy", 3, 0x0800},
                                      {"MAIN.#12", 2, 0x1004},
                                      {"MAIN.start", 1, 0x2000},
                                      {"UTIL.new", 6, 0x3000}}));
  SymbolEntry* start = find_symbol("MAIN.start");
  EXPECT_EQ(start->break_use, 1);
  EXPECT_EQ(start->end_address, 0x2000u);
  EXPECT_EQ(start->dont_care, 0);
  EXPECT_EQ(module_names(), (Names{"MAIN", "UTIL"}));  // modules keep their place
}

TEST_F(SymbolLoad, FastLoadAddsAgain) {
  ASSERT_EQ(load(first_file, false), 3);
  ASSERT_EQ(load(first_file, true), 3);
  EXPECT_EQ(symbol_count(), 6u);
  EXPECT_EQ(matches("MAIN.start").size(), 2u);
}

TEST_F(SymbolLoad, SymbolsWithoutModuleGoToTheNoModule) {
  ASSERT_EQ(load({{"$$.alpha", 0x10}}, false), 1);
  EXPECT_STREQ(symbol_display_name(find_symbol("alpha")), "alpha");
  EXPECT_STREQ(symbol_full_name(find_symbol("alpha")), "$$.alpha");
}

TEST_F(SymbolLoad, FullTableFailsTheLineAndKeepsWhatWasEntered) {
  set_symbol_storage(TestPagedStore::storage());
  TestPagedStore::limit = 2;
  // Not bulk: the table is filled one entry at a time, through insert_symbol.
  ASSERT_NE(add("A", 1), nullptr);
  EXPECT_EQ(load({{"$$.B", 2}, {"$$.C", 3}, {"$$.D", 4}}, false), 1);
  EXPECT_EQ(last_error().code, -35);
  EXPECT_EQ(all_names(), (Names{"A", "B"}));
}

TEST_F(SymbolLoad, ReplacingInAFullTableLosesNothing) {
  TestPagedStore::limit = 1;
  set_symbol_storage(TestPagedStore::storage());
  ASSERT_NE(add("MAIN.start", 0x1000), nullptr);
  EXPECT_EQ(load({{"MAIN.start", 0x2000}}, false), 0);
  EXPECT_EQ(last_error().code, -35);
  EXPECT_EQ(rows(), (std::vector<Row>{{"MAIN.start", 1, 0x1000}}));
}

TEST_F(SymbolLoad, BulkLoadLinksAtTheEndInAddressOrderNumbered1ToN) {
  ASSERT_EQ(set_symbol_storage(TestPagedStore::storage()), 1);
  set_symbol_number(40);
  begin_symbol_load(false);
  EXPECT_TRUE(symbol_load_is_bulk());
  for (const Loaded& s : std::vector<Loaded>{{"M.c", 0x9000}, {"M.a", 0x100}, {"N.b", 0x9000}, {"M.d", 0x50}})
    ASSERT_EQ(enter_loaded_symbol(s.name, s.value), 1);
  EXPECT_EQ(symbol_count(), 0u);  // nothing linked yet
  EXPECT_EQ(find_symbol("M.a"), nullptr);
  EXPECT_EQ(current_symbol(), nullptr);
  end_symbol_load();
  EXPECT_FALSE(symbol_load_is_bulk());
  EXPECT_EQ(rows(),
            (std::vector<Row>{{"M.d", 1, 0x50}, {"M.a", 2, 0x100}, {"M.c", 3, 0x9000}, {"N.b", 4, 0x9000}}));
  EXPECT_EQ(symbol_number_counter(), 5);
  EXPECT_EQ(module_names(), (Names{"M", "N"}));
  EXPECT_GT(TestPagedStore::selects, 0u);  // entries were reached through their pages
}

TEST_F(SymbolLoad, BulkLoadNextToExistingEntriesKeepsNumbersUnique) {
  ASSERT_EQ(set_symbol_storage(TestPagedStore::storage()), 1);
  ASSERT_NE(add("OLD", 0x200), nullptr);  // &1
  ASSERT_NE(add("OLD2", 0x50), nullptr);  // &2
  ASSERT_EQ(load({{"$$.NEW_HIGH", 0x300}, {"$$.NEW_LOW", 0x10}, {"$$.NEW_SAME", 0x200}}, true), 3);
  EXPECT_EQ(rows(), (std::vector<Row>{{"$$.NEW_LOW", 3, 0x10},
                                      {"$$.OLD2", 2, 0x50},
                                      {"$$.OLD", 1, 0x200},
                                      {"$$.NEW_SAME", 4, 0x200},
                                      {"$$.NEW_HIGH", 5, 0x300}}));
  EXPECT_EQ(symbol_number_counter(), 6);
}

TEST_F(SymbolLoad, BulkLoadStopsAtItsCapacityKeepingTheLastEntry) {
  ASSERT_EQ(set_symbol_storage(TestPagedStore::storage()), 1);
  begin_symbol_load(true);
  const uint32_t capacity = BULK_CAPACITIES[0];
  for (uint32_t i = 1; i < capacity; ++i) ASSERT_EQ(enter_loaded_symbol("M.s", capacity - i), 1) << i;
  reset_last_error();
  EXPECT_EQ(enter_loaded_symbol("M.last", 0), 0);  // takes the last place: kept, but fails
  EXPECT_EQ(last_error().code, -35);
  EXPECT_EQ(enter_loaded_symbol("M.over", 0), 0);  // no place at all: given back
  end_symbol_load();
  EXPECT_EQ(symbol_count(), capacity);
  EXPECT_EQ(TestPagedStore::live, capacity);
  EXPECT_NE(find_symbol("M.last"), nullptr);
  EXPECT_EQ(find_symbol("M.over"), nullptr);
  EXPECT_EQ(first_module()->reference_count, capacity);
  // Renumbered in address order: M.last at 0 is &1, M.s at 1 is &2.
  EXPECT_EQ(find_symbol_at(0)->number, 1);
  EXPECT_EQ(find_symbol_at(1)->number, 2);
}

TEST_F(SymbolLoad, AbandonedBulkEntriesGoWithTheTable) {
  ASSERT_EQ(set_symbol_storage(TestPagedStore::storage()), 1);
  begin_symbol_load(false);
  ASSERT_EQ(enter_loaded_symbol("M.a", 1), 1);
  EXPECT_EQ(set_symbol_storage(nullptr), 0);  // an entry is pending in the store
  clear_symbol_table();
  EXPECT_EQ(TestPagedStore::live, 0u);
  end_symbol_load();
  EXPECT_EQ(symbol_count(), 0u);
}

TEST_F(SymbolLoad, BulkLoadsIntoAPagedStoreKeepOrderAndNumbers) {
  ASSERT_EQ(set_symbol_storage(FrameStore::storage()), 1);
  struct Expected {
    uint32_t start;
    int rank;  // load, then line within the load
    std::string name;
  };
  std::vector<Expected> expected;
  uint32_t seed = 99;
  for (int load_no = 0; load_no < 5; ++load_no) {
    begin_symbol_load(true);
    ASSERT_TRUE(symbol_load_is_bulk());
    for (int line = 0; line < 50; ++line) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t value = (seed >> 8) % 0x20000;
      const std::string name = "M" + std::to_string(load_no) + ".s" + std::to_string(line);
      ASSERT_EQ(enter_loaded_symbol(name.c_str(), value), 1);
      expected.push_back(Expected{value, load_no * 100 + line, name});
    }
    end_symbol_load();
  }
  std::stable_sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
    return a.start != b.start ? a.start < b.start : a.rank < b.rank;
  });
  std::vector<std::string> want, got;
  std::set<uint16_t> numbers;
  for (const Expected& e : expected) want.push_back(e.name);
  uint16_t first_load_number = 0;
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) {
    got.push_back(symbol_full_name(e));
    numbers.insert(e->number);
    if (symbol_full_name(e)[1] == '0') {
      EXPECT_EQ(e->number, first_load_number + 1);  // the first load: 1..50 in address order
      first_load_number = e->number;
    }
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(numbers.size(), 250u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 250);
  EXPECT_EQ(FrameStore::live(), 250u);
  EXPECT_EQ(FrameStore::violations, 0u);
}

// --- The pass at the end of every load -----------------------------------------

struct HookLog {
  static inline int resets = 0;
  static inline int reports = 0;
  static inline std::vector<std::string> programmed;
  static inline std::string failing;
  static void reset_units() { ++resets; }
  static int16_t program(SymbolEntry* e) {
    programmed.push_back(e->name);
    return failing == e->name ? 0 : 1;
  }
  static void report() { ++reports; }
};

TEST_F(SymbolLoad, EndOfLoadResetsUnitsAndProgramsEveryEntryInOrder) {
  HookLog::resets = HookLog::reports = 0;
  HookLog::programmed.clear();
  HookLog::failing = "b";
  const SymbolLoadHooks hooks{HookLog::reset_units, HookLog::program, HookLog::report};
  symbol_load_hooks = hooks;
  add("EVENT1", 0x5000);
  ASSERT_EQ(load({{"M.c", 0x30}, {"M.b", 0x20}, {"M.a", 0x10}}, false), 3);
  EXPECT_EQ(HookLog::resets, 1);
  EXPECT_EQ(HookLog::programmed, (Names{"a", "b", "c", "EVENT1"}));
  EXPECT_EQ(HookLog::reports, 1);  // the failure of b is reported and the walk goes on
}

// --- The storage seam ----------------------------------------------------------

TEST_F(SymbolLoad, StorageCanOnlyChangeWhileTheTableIsEmpty) {
  add("A", 1);
  EXPECT_EQ(set_symbol_storage(TestPagedStore::storage()), 0);
  clear_symbol_table();
  EXPECT_EQ(set_symbol_storage(TestPagedStore::storage()), 1);
  SymbolEntry* e = add("B", 2);  // outside a load: linked at once
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->page, 1);
  EXPECT_EQ(find_symbol_at(2), e);
}

TEST_F(SymbolLoad, AnEntryWhosePageCannotBeReachedIsMissing) {
  ASSERT_EQ(set_symbol_storage(TestPagedStore::storage()), 1);
  TestPagedStore::per_page = 2;
  add("P1A", 0x10);  // page 1
  add("P1B", 0x20);  // page 1
  add("P2A", 0x30);  // page 2
  TestPagedStore::broken_pages = {2};
  EXPECT_EQ(find_symbol_at(0x30), nullptr);
  EXPECT_EQ(find_symbol("P2A"), nullptr);
  EXPECT_EQ(matches("P*"), (Names{"P1A", "P1B"}));
  TestPagedStore::broken_pages.clear();
  EXPECT_EQ(matches("P*"), (Names{"P1A", "P1B", "P2A"}));
}

TEST_F(SymbolLoad, LookupsThatGiveNamesOrValuesLeaveThePagesAlone) {
  // Names, values and numbers come from the host index; only a lookup that
  // hands out an entry maps its page in.
  ASSERT_EQ(set_symbol_storage(TestPagedStore::storage()), 1);
  TestPagedStore::per_page = 1;
  add("MAIN.start", 0x1000);
  add("MAIN.#12", 0x1004);
  add("UTIL.copy", 0x2000);
  TestPagedStore::selects = 0;
  uint32_t value = 0;
  std::string text;
  EXPECT_STREQ(symbol_name_at(0x2000), "UTIL.copy");
  EXPECT_STREQ(symbol_name_from(0x1001), "MAIN.#12");
  EXPECT_STREQ(line_symbol_at(0x1004), "MAIN.#12");
  EXPECT_STREQ(line_symbol_near(0x1002), "MAIN.#12");
  EXPECT_EQ(symbol_value("MAIN.start", &value), 1);
  EXPECT_EQ(value, 0x1000u);
  EXPECT_EQ(symbol_value("*.copy", &value), 1);
  EXPECT_EQ(value, 0x2000u);
  EXPECT_TRUE(symbol_text_by_number(3, text));
  EXPECT_EQ(text, "UTIL.copy");
  EXPECT_EQ(TestPagedStore::selects, 0u);
  // Each still made its entry current, as the lookup it stands for does.
  ASSERT_NE(current_symbol(), nullptr);
  EXPECT_STREQ(symbol_full_name(current_symbol()), "UTIL.copy");
  EXPECT_GT(TestPagedStore::selects, 0u);
  uint8_t space = 9;
  TestPagedStore::selects = 0;
  EXPECT_EQ(symbol_value("MAIN.start", &value, &space), 1);  // the space is read from the entry
  EXPECT_EQ(space, 0);
  EXPECT_GT(TestPagedStore::selects, 0u);
}

TEST_F(SymbolLoad, AWildcardSearchPassesOverAnEntryOutOfReach) {
  ASSERT_EQ(set_symbol_storage(TestPagedStore::storage()), 1);
  TestPagedStore::per_page = 1;
  add("P1", 0x10);  // page 1
  add("P2", 0x20);  // page 2
  add("P3", 0x30);  // page 3
  TestPagedStore::broken_pages = {2};
  EXPECT_EQ(matches("P*"), (Names{"P1", "P3"}));
  EXPECT_EQ(find_symbol("P2"), nullptr);
  // A walk in address order still ends at it.
  EXPECT_EQ(all_names(), (Names{"P1"}));
  TestPagedStore::broken_pages.clear();  // so that the table can give it back
  EXPECT_EQ(all_names(), (Names{"P1", "P2", "P3"}));
}

TEST_F(SymbolLoad, TheValueOfANameIsWhereItWasLinked) {
  add("A", 0x10);
  SymbolEntry* b = add("B", 0x20);
  b->start_address = 0x900000;  // a caller's mistake: the entry stays where it was linked
  uint32_t value = 0;
  EXPECT_EQ(symbol_value("B", &value), 1);
  EXPECT_EQ(value, 0x20u);
  EXPECT_EQ(find_symbol_at(0x20), b);
  EXPECT_STREQ(symbol_name_at(0x20), "$$.B");
}

}  // namespace

// Line symbols ("#n") that share a name, loaded again by name: each
// reload replaces an entry of that name and keeps the count.
TEST_F(SymbolLoad, ReloadByNameOfRepeatedLineSymbols) {
  const std::vector<Loaded> file = {{"$$.#12", 1}, {"$$.#12", 0}, {"$$.#12", 4}, {"$$.#12", 0},
                                    {"$$.#12", 0}, {"$$.#12", 4}, {"$$.#12", 2}, {"$$.#12", 0}};
  ASSERT_EQ(load(file, false), 8);
  ASSERT_EQ(symbol_count(), 8u);
  ASSERT_EQ(load(file, false), 8);
  EXPECT_EQ(symbol_count(), 8u);
  uint32_t value = 99;
  EXPECT_TRUE(symbol_value("$$.#12", &value));
  EXPECT_TRUE(value == 0 || value == 1 || value == 2 || value == 4) << value;
}
