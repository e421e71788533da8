// Names: how they split into module and symbol, wildcard search, the checks
// on new names, the display forms, and the cut of long names.
#include <algorithm>

#include "tests/symbols/symbol_fixture.h"

namespace {

// The first dot separates module from symbol, so "A.B.C" gives module A and symbol "B.C". A
// leading dot belongs to the symbol, which keeps ".LOCAL" whole in module $$. A name without a dot
// goes to $$ as well, except the lone "*", which stands for every symbol in every module.
TEST(SymbolNameSplit, SplitsAtTheFirstDotWithDefaultAndStarRules) {
  struct Case {
    const char* name;
    const char* module;
    const char* symbol;
  };
  const Case cases[] = {
      {"FOO", "$$", "FOO"}, {"MAIN.FOO", "MAIN", "FOO"}, {"A.B.C", "A", "B.C"},  {".LOCAL", "$$", ".LOCAL"},
      {"*", "*", "*"},      {"*.FOO", "*", "FOO"},       {"FOO*", "$$", "FOO*"}, {"A.", "A", ""},
      {"$$.X", "$$", "X"},
  };
  for (const Case& c : cases) {
    SymbolNameParts parts = split_symbol_name(c.name);
    EXPECT_EQ(parts.module, c.module) << c.name;
    EXPECT_EQ(parts.symbol, c.symbol) << c.name;
  }
}

TEST(SymbolWildcard, MatchesStarsAndQuestionMarks) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // "*" may match nothing, "?" needs exactly one character. "*C*C" against "ACBCC" matches only if
  // the second star takes "BC", so stopping at the first C that fits is not enough. "*?*?*" needs
  // at least two characters and therefore refuses "A".
  const Case cases[] = {
      {"*", "", true},          {"*", "ANY", true},      {"?", "", false},           {"?", "A", true},
      {"A?C", "ABC", true},     {"A?C", "AC", false},    {"A*C", "AC", true},        {"A*C", "AXYZC", true},
      {"A*C", "AXYZCD", false}, {"*C*C", "ACBCC", true}, {"FOO", "FOO", true},       {"FOO", "foo", false},
      {"**?", "X", true},       {"*?*?*", "A", false},   {"a*b*c", "aXbYbZc", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wildcard_match(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(SymbolWildcard, LongRunsOfStarsStayFast) {
  // A naive recursive matcher takes exponential time here.
  const std::string pattern = std::string(40, '*') + "B";
  // The text holds no B, so the match must fail and no early success can hide the cost of trying
  // the splits.
  const std::string text(200, 'A');
  EXPECT_FALSE(wildcard_match(pattern.c_str(), text.c_str()));
}

TEST(SymbolNameCheck, AcceptsAndRefusesNamesOfNewEntries) {
  struct Case {
    const char* name;
    int16_t error;  // 0: accepted
  };
  // A wildcard character gives -10 and any other fault -12. "9*" has both faults and reports -10,
  // so the wildcard wins over the bad first digit. The digit rule also holds after a dot, as
  // "A.1B" shows, while an empty part between or after dots is accepted.
  const Case cases[] = {
      {"LOOP", 0},     {"_start", 0},  {"#12", 0},     {"$x#_9", 0},   {".local", 0},
      {"MAIN.#12", 0}, {"A.B.C", 0},   {"A..B", 0},    {"A.$b.c9", 0}, {"A*", -10},
      {"?", -10},      {"M.F?O", -10}, {"1ABC", -12},  {"A-B", -12},   {"A B", -12},
      {"A.1B", -12},   {"", -12},      {"A.B-C", -12}, {"A.B.", 0},    {"9*", -10},
  };
  for (const Case& c : cases) {
    // Accepted names expect code 0, so an error left by the previous case has to be cleared first.
    reset_last_error();
    EXPECT_EQ(check_symbol_name(c.name), c.error == 0 ? 1 : 0) << c.name;
    EXPECT_EQ(last_error().code, c.error) << c.name;
  }
}

using SymbolNames = SymbolTest;

TEST_F(SymbolNames, PlainNameAndDefaultModuleNameTheSameEntry) {
  SymbolEntry* foo = add("FOO", 0x1000);
  add("MAIN.FOO", 0x2000);
  EXPECT_EQ(find_symbol("FOO"), foo);
  EXPECT_EQ(find_symbol("$$.FOO"), foo);
  EXPECT_EQ(matches("*.FOO"), (Names{"FOO", "MAIN.FOO"}));
  EXPECT_EQ(find_symbol("foo"), nullptr);  // names are case-sensitive
}

TEST_F(SymbolNames, StarFindsEveryEntryInAddressOrder) {
  add("C", 0x300000);
  add("UTIL.B", 0x20);
  add("A", 0x1000);
  EXPECT_EQ(matches("*"), (Names{"UTIL.B", "A", "C"}));
  EXPECT_EQ(matches("?"), (Names{"A", "C"}));  // "?" is module $$, one-letter names
  EXPECT_EQ(matches("*.?"), (Names{"UTIL.B", "A", "C"}));
  EXPECT_EQ(matches("U*.*"), (Names{"UTIL.B"}));
}

// The default module is applied both when a name is added and when it is looked up. FOO is stored
// under MAIN and stays there; once the default is $$ again, a plain "FOO" means "$$.FOO" and no
// longer finds it.
TEST_F(SymbolNames, DefaultModuleAppliesToNamesWithoutModule) {
  ASSERT_EQ(set_default_module("MAIN"), 1);
  SymbolEntry* foo = add("FOO", 0x10);
  EXPECT_STREQ(foo->module->name, "MAIN");
  EXPECT_EQ(find_symbol("FOO"), foo);
  EXPECT_EQ(find_symbol("MAIN.FOO"), foo);
  EXPECT_EQ(find_symbol("$$.FOO"), nullptr);
  // The display form leaves out only $$, not whichever module is the default at the moment.
  EXPECT_STREQ(symbol_display_name(foo), "MAIN.FOO");
  ASSERT_EQ(set_default_module("$$"), 1);
  EXPECT_EQ(find_symbol("FOO"), nullptr);
}

TEST_F(SymbolNames, DefaultModuleRefusesNamesThatWouldSplitOrMatchDifferently) {
  // The last name has 32 characters, one more than is accepted. A refused name leaves the previous
  // default in force, which the check after the loop relies on.
  for (const char* bad : {"", "A.B", "M*", "M?", "TWO WORDS", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}) {
    EXPECT_EQ(set_default_module(bad), 0) << bad;
  }
  EXPECT_STREQ(default_module(), "$$");
  EXPECT_EQ(set_default_module("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"), 1);  // 31 characters
}

TEST_F(SymbolNames, AnonymousEntriesAreNamedAfterTheirNumber) {
  // This sets the number the next entry receives, so the two inserts below get 12 and 13.
  set_symbol_number(12);
  SymbolEntry* e = insert_symbol(SymbolEntry{}, "");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->number, 12);
  EXPECT_STREQ(e->name, "__12");
  EXPECT_STREQ(symbol_display_name(e), "__12");
  // "MAIN." splits into module MAIN and an empty symbol, and the empty symbol is what triggers the
  // numbered name.
  SymbolEntry* m = insert_symbol(SymbolEntry{}, "MAIN.");
  EXPECT_STREQ(symbol_full_name(m), "MAIN.__13");
  EXPECT_EQ(find_symbol("__12"), e);
}

TEST_F(SymbolNames, DisplayAndFullNames) {
  SymbolEntry* plain = add("START", 0x400);
  SymbolEntry* moduled = add("UTIL.copy", 0x500);
  EXPECT_STREQ(symbol_display_name(plain), "START");
  EXPECT_STREQ(symbol_full_name(plain), "$$.START");
  EXPECT_STREQ(symbol_display_name(moduled), "UTIL.copy");
  EXPECT_STREQ(symbol_full_name(moduled), "UTIL.copy");
  EXPECT_STREQ(symbol_name_at(0x400), "$$.START");
  EXPECT_EQ(symbol_name_at(0x401), nullptr);
  // The lookup "at" needs an exact start address, while "from" takes the first entry at or above
  // the address: 0x401 leads to the one at 0x500, and 0x501 to nothing.
  EXPECT_STREQ(symbol_name_from(0x401), "UTIL.copy");
  EXPECT_EQ(symbol_name_from(0x501), nullptr);
  // Each keeps its own text.
  const char* at = symbol_name_at(0x400);
  const char* from = symbol_name_from(0x401);
  EXPECT_STREQ(at, "$$.START");
  EXPECT_STREQ(from, "UTIL.copy");
}

// Module and symbol are cut separately, each to 31 characters, and a searched name is cut the same
// way before it is compared. Two long names that differ only after character 31 of a part
// therefore name the same entry.
TEST_F(SymbolNames, LongNamesAreCutTo31CharactersAndStillFound) {
  const std::string sym40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789_XY";
  const std::string mod40 = "MODULEMODULEMODULEMODULEMODULE_LONG";
  const std::string full = mod40 + "." + sym40;
  SymbolEntry* e = add(full.c_str(), 0x100);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::string(e->name), sym40.substr(0, 31));
  EXPECT_EQ(std::string(e->module->name), mod40.substr(0, 31));
  EXPECT_EQ(find_symbol(full.c_str()), e);
  // The cut part names the same entry; a wildcard pattern matches the kept text.
  EXPECT_EQ(find_symbol((mod40.substr(0, 31) + "." + sym40.substr(0, 31)).c_str()), e);
  EXPECT_EQ(find_symbol((mod40.substr(0, 31) + "." + sym40.substr(0, 31) + "_OTHER").c_str()), e);
  // The kept symbol text ends in "_0123", so the final star matches nothing here. A pattern
  // written against the cut-off characters would not match.
  EXPECT_EQ(find_symbol("*.ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123*"), e);
}

TEST_F(SymbolNames, SymbolValueGivesStartAndSpaceOfTheFirstMatch) {
  SymbolEntry t = program_symbol_template(0x1234);
  t.function_code = 6;
  insert_symbol(t, "START");
  uint32_t value = 0;
  uint8_t space = 0;
  EXPECT_EQ(symbol_value("START", &value, &space), 1);
  EXPECT_EQ(value, 0x1234u);
  EXPECT_EQ(space, 6);
  // A value that no entry has, to show that a miss leaves the caller's variable untouched.
  value = 7;
  EXPECT_EQ(symbol_value("NOPE", &value), 0);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(last_error().code, 0);  // a miss reports nothing
}

TEST_F(SymbolNames, DeletingTheLastEntryOfAModuleRemovesTheModule) {
  add("A.X", 1);
  add("B.Y", 2);
  add("A.Z", 3);
  EXPECT_EQ(module_names(), (Names{"A", "B"}));
  // The search is needed for more than its result: it makes the entry current, and delete_symbol
  // acts on the current entry.
  ASSERT_NE(find_symbol("A.X"), nullptr);
  delete_symbol();
  EXPECT_EQ(module_names(), (Names{"A", "B"}));
  ASSERT_NE(find_symbol("A.Z"), nullptr);
  delete_symbol();
  EXPECT_EQ(module_names(), (Names{"B"}));
  EXPECT_EQ(matches("A.*"), Names{});
  add("A.W", 4);  // a new module goes to the end of the list
  EXPECT_EQ(module_names(), (Names{"B", "A"}));
}

TEST_F(SymbolNames, ModuleCountHoldsMoreThan65535Entries) {
  if (on_expanded_memory()) GTEST_SKIP() << "70000 entries do not fit the 32 blocks of expanded memory";
  // A 16-bit count would wrap to 70000 - 65536 = 4464 here. It would then reach zero after 4464
  // deletions and drop the module while 65536 entries still belonged to it.
  for (uint32_t i = 0; i < 70000; ++i) ASSERT_NE(add("M.S", i), nullptr);
  for (int i = 0; i < 65536; ++i) {
    ASSERT_NE(find_symbol("M.S"), nullptr);
    delete_symbol();
  }
  ASSERT_NE(first_module(), nullptr);
  EXPECT_EQ(first_module()->reference_count, 70000u - 65536u);
  EXPECT_STREQ(symbol_full_name(find_symbol("M.S")), "M.S");
}

// --- Searches that delete what they find -----------------------------------

TEST_F(SymbolNames, DeletingDuringAWildcardSearchSkipsNothing) {
  add("A1", 0x10);
  add("A2", 0x10);
  add("B1", 0x11);
  add("A3", 0x4000);  // next bucket
  add("A4", 0x4000);
  // Deleting makes the follower current, and that follower may itself be a match. After A1 goes,
  // A2 is current and find_next_symbol must return it instead of stepping past it; after A2 goes,
  // B1 is current and must be skipped to reach A3.
  for (SymbolEntry* e = find_symbol("A*"); e; e = find_next_symbol()) delete_symbol();
  EXPECT_EQ(all_names(), (Names{"B1"}));
}

TEST_F(SymbolNames, DeletingDuringAnExactSearchSkipsNothing) {
  add("FOO", 0x10);
  add("FOO", 0x10);
  add("BAR", 0x10);
  add("FOO", 0x8000);
  add("FOO", 0x8001);
  int seen = 0;
  for (SymbolEntry* e = find_symbol("FOO"); e; e = find_next_symbol()) {
    ++seen;
    // Keeping the entry at 0x8000 mixes both kinds of step in one search: after a deletion the
    // follower itself is examined, after a kept entry the search moves on beyond it.
    if (e->start_address != 0x8000) delete_symbol();
  }
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(all_names(), (Names{"BAR", "FOO"}));
  EXPECT_NE(find_symbol_at(0x8000), nullptr);
}

TEST_F(SymbolNames, DeleteMatchWalksTheMatches) {
  add("X.A", 1);
  add("Y.A", 2);
  add("X.B", 3);
  add("X.C", 0x10000);
  SymbolEntry* e = find_symbol("X.*");
  ASSERT_STREQ(symbol_full_name(e), "X.A");
  // Deletes the current entry and moves to the next match of the same pattern, here past Y.A at
  // address 2. When no match is left nothing is current, so a further call deletes nothing.
  e = delete_symbol_match();
  ASSERT_STREQ(symbol_full_name(e), "X.B");
  e = delete_symbol_match();
  ASSERT_STREQ(symbol_full_name(e), "X.C");
  EXPECT_EQ(delete_symbol_match(), nullptr);
  EXPECT_EQ(all_names(), (Names{"Y.A"}));
  EXPECT_EQ(delete_symbol_match(), nullptr);  // nothing current any more
}

TEST_F(SymbolNames, FindNextContinuesAfterTheCurrentEntry) {
  add("A", 1);
  add("B", 2);
  add("A", 3);
  add("A", 4);
  ASSERT_NE(find_symbol("A"), nullptr);
  ASSERT_NE(find_symbol_at(3), nullptr);  // moves the current entry, keeps the pattern
  // The search goes on from the entry at 3, not from the match at 1, so the next A is the one at
  // 4.
  SymbolEntry* e = find_next_symbol();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->start_address, 4u);
  EXPECT_EQ(find_next_symbol(), nullptr);
  EXPECT_EQ(find_next_symbol(), nullptr);
}

TEST_F(SymbolNames, ManyEntriesOfOneNameKeepTheirAddressOrder) {
  // Far more entries of one name than share a chain of the name index, many
  // of them at one address, among entries of other names; searched, deleted
  // in the middle of searches, and added to again.
  struct Made {
    uint32_t start;
    // Insertion rank, which decides the order among entries with equal start addresses.
    int order;
    // Identifies the entry, since all entries in the model share one name.
    uint16_t number;
  };
  std::vector<Made> model;
  int order = 0;
  auto add_some = [&](int n) {
    for (int i = 0; i < n; ++i) {
      // The product steps through 61 different addresses before repeating: order 0 gives 0, order
      // 1 gives 50 * 0x100 = 0x3200, order 2 gives 0x2700, order 61 gives 0 again. The highest is
      // 0x3C00, so with 150 entries each address holds two or three of them.
      const uint32_t start = static_cast<uint32_t>((order * 7919) % 61) * 0x100;
      SymbolEntry* e = add("M.S", start);
      ASSERT_NE(e, nullptr);
      model.push_back(Made{start, order++, e->number});
      ASSERT_NE(add(("M.T" + std::to_string(order)).c_str(), start), nullptr);
      ASSERT_NE(add("N.S", start), nullptr);
    }
  };
  auto expect_matches = [&]() {
    std::vector<Made> sorted = model;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Made& a, const Made& b) {
      return a.start != b.start ? a.start < b.start : a.order < b.order;
    });
    // Numbers are compared instead of names, because only they reveal two equal names in the wrong
    // order.
    std::vector<uint16_t> want, got;
    for (const Made& m : sorted) want.push_back(m.number);
    for (SymbolEntry* e = find_symbol("M.S"); e; e = find_next_symbol()) {
      EXPECT_STREQ(symbol_full_name(e), "M.S");
      got.push_back(e->number);
    }
    EXPECT_EQ(got, want);
  };
  add_some(150);
  expect_matches();
  // Every third match goes, in the middle of the search.
  int seen = 0;
  for (SymbolEntry* e = find_symbol("M.S"); e; e = find_next_symbol()) {
    if (seen++ % 3 != 0) continue;
    // The number is copied first, as the entry must not be read once it is deleted.
    const uint16_t gone = e->number;
    delete_symbol();
    model.erase(std::find_if(model.begin(), model.end(), [&](const Made& m) { return m.number == gone; }));
  }
  expect_matches();
  add_some(40);  // later entries of the name, at addresses the older ones hold
  expect_matches();
  // Deleting with delete_symbol_match, from the first match on.
  for (SymbolEntry* e = find_symbol("M.S"); e && model.size() > 20;) {
    const uint16_t gone = e->number;
    e = delete_symbol_match();
    model.erase(std::find_if(model.begin(), model.end(), [&](const Made& m) { return m.number == gone; }));
  }
  expect_matches();
  // Each of the 190 rounds added three entries, and only entries named M.S were deleted: 570 -
  // (190 - 20) = 400.
  EXPECT_EQ(symbol_count(), 190u * 3 - (190 - model.size()));
}

}  // namespace

namespace {

TEST_F(SymbolNames, ExpressionTermsByNameAndByNumber) {
  SymbolEntry t = program_symbol_template(0x2000);
  t.function_code = 5;
  add("FIRST", 0x1000);           // &1
  insert_symbol(t, "UTIL.data");  // &2
  uint32_t value = 0;
  uint8_t space = 0;
  EXPECT_EQ(symbol_term_value("&2", &value, &space), 1);
  EXPECT_EQ(value, 0x2000u);
  EXPECT_EQ(space, 5);
  EXPECT_EQ(symbol_term_value("FIRST", &value, &space), 1);
  EXPECT_EQ(value, 0x1000u);
  // A number term must be digits to the end and name an existing entry. 65537 is 65536 + 1, so
  // narrowing it to 16 bits would wrongly find entry 1; "&0000001" is refused although its value
  // is 1.
  for (const char* miss : {"&3", "&", "&1x", "&65537", "&0000001", "SECOND"})
    EXPECT_EQ(symbol_term_value(miss, &value, &space), 0) << miss;

  std::string text;
  EXPECT_TRUE(symbol_text_by_number(1, text));
  EXPECT_EQ(text, "$$.FIRST");
  EXPECT_TRUE(symbol_text_by_number(2, text));
  EXPECT_EQ(text, "UTIL.data");
  EXPECT_FALSE(symbol_text_by_number(3, text));
  // 0x10001 has 1 in its low 16 bits and must not be taken for entry 1.
  EXPECT_FALSE(symbol_text_by_number(0x10001, text));
}

}  // namespace
