// The instruction description itself: its shape, the self-check, and the
// self-check's ability to find each kind of table fault.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "asm68k/tables.h"

namespace {

// Checks the real instruction tables first, by fixed indexes and through check_tables, then the
// lookups built on them, and last feeds damaged descriptors to check_bfd. The row lists are shared
// by the whole program and select_swap_set reorders them in place, so a test that switches the set
// has to switch it back before the index checks elsewhere can hold. Faults are counted in the
// return value and described on stderr, which is why the tests capture stderr around such calls.
TEST(Tables, RowListsHaveTheirLengthsAndEndWithTheTerminator) {
  EXPECT_EQ(row_list_a_count, 113);
  EXPECT_EQ(row_list_b_count, 6);
  // The counts include the terminator, so the last index is the count less one: 112 of 113 here
  // and 5 of 6 below.
  EXPECT_TRUE(is_terminator(&row_list_a[112]));
  EXPECT_TRUE(is_terminator(&row_list_b[5]));
  EXPECT_STREQ(row_list_a[112].mnemonic, "****");
  // Spot checks across the list: first, branch block, last real row.
  EXPECT_EQ(row_list_a[0].id, 1010);
  EXPECT_STREQ(row_list_a[18].mnemonic, "Bcc{.L}");
  EXPECT_STREQ(row_list_a[20].mnemonic, "DBRA{.L}");
  EXPECT_EQ(row_list_a[111].id, 1530);
  EXPECT_EQ(row_list_b[1].mask, 0xFFFE);
  EXPECT_EQ(row_list_b[2].id, row_list_b[3].id);  // the two MOVES rows
  EXPECT_EQ(all_bfd_count, 87);
  EXPECT_EQ(vsd_count, 24);
  EXPECT_STREQ(vsd_table[0].name, "xmod");
  EXPECT_STREQ(vsd_table[23].name, "z");
}

TEST(Tables, SelfCheckFindsNoFault) {
  testing::internal::CaptureStderr();
  int faults = check_tables();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(faults, 0) << err;
  EXPECT_EQ(err, "");
}

// find_placeholder gives 1 for a hit, 0 when the text holds no placeholder, and -1 when a name is
// found but the owner is not listed for it. The order of the name table decides, not the place in
// the text: "rc,rn" yields "rn" although "rc" stands further left.
TEST(Tables, PlaceholderSearchFollowsListOrder) {
  const Vsd* vsd;
  const Bfd* bfd;
  int at;
  struct Case {
    const char* text;
    uint16_t owner;
    const char* name;
    uint16_t bfd;
  } cases[] = {
      {"d16(An)", 4070, "d16", 4261}, {"d8(An,ix)", 4070, "d8", 4251}, {"(An,ix)", 4075, "ix", 4440},
      {"xmod", 4090, "xmod", 4110},   {"ASds", 1431, "d", 4010},       {"rc,rn", 4500, "rn", 4531},
      {"cnt,Dy", 4240, "cnt", 4380},  {"Bcc.S", 1542, "cc", 4023},
  };
  for (const Case& c : cases) {
    // This has to be an ASSERT, because vsd and bfd are dereferenced next and are set by nothing
    // else in this test.
    ASSERT_EQ(find_placeholder(c.text, -1, c.owner, &vsd, &bfd, &at), 1) << c.text;
    EXPECT_STREQ(vsd->name, c.name) << c.text;
    EXPECT_EQ(bfd->id, c.bfd) << c.text;
  }
  EXPECT_EQ(find_placeholder("MOVE.W", -1, 1022, &vsd, &bfd, &at), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(find_placeholder("Dn", -1, 4100, &vsd, &bfd, &at), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SYSTEM ERROR. ID 4100 Not Exists in VSD \"n\".\n");
}

// The assembler's set brings the short form of a branch one place forward: Bcc{.S} moves from row
// 19 to 18, BRA{.S} from 24 to 23 and BSR{.S} from 26 to 25. The checks are EXPECTs, so a failed
// one still lets the test reach the call that restores the table order.
TEST(Tables, SwapSetOneExchangesTheBranchRowsAndIsUndone) {
  select_swap_set(SWAP_SET_ASSEMBLER);
  EXPECT_STREQ(row_list_a[18].mnemonic, "Bcc{.S}");
  EXPECT_STREQ(row_list_a[23].mnemonic, "BRA{.S}");
  EXPECT_STREQ(row_list_a[25].mnemonic, "BSR{.S}");
  select_swap_set(SWAP_SET_TABLE_ORDER);
  EXPECT_STREQ(row_list_a[18].mnemonic, "Bcc{.L}");
  EXPECT_STREQ(row_list_a[19].mnemonic, "Bcc{.S}");
  EXPECT_STREQ(row_list_a[24].mnemonic, "BRA{.S}");
  EXPECT_STREQ(row_list_a[26].mnemonic, "BSR{.S}");
  EXPECT_EQ(current_swap_set(), SWAP_SET_TABLE_ORDER);
}

// The second argument selects the mnemonic list, where case is ignored, or the operand list. A
// text without an alias gives null, not the text itself.
TEST(Tables, AliasListsCompareAsSpecified) {
  EXPECT_STREQ(lookup_alias("dbf", true), "DBRA");
  EXPECT_STREQ(lookup_alias("Dx,Ay", false), "Ay,Dx");
  EXPECT_EQ(lookup_alias("dx,ay", false), nullptr);  // operand list is exact
  EXPECT_EQ(lookup_alias("MOVE", true), nullptr);
}

TEST(Tables, ProcessorRecords) {
  const ProcessorRecord* p0 = select_processor(0);
  const ProcessorRecord* p1 = select_processor(1);
  ASSERT_NE(p0, nullptr);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p0->lists[0], row_list_a);
  // The list array ends at a null pointer, so record 0 offers list a alone, while record 1 has
  // list b in second place.
  EXPECT_EQ(p0->lists[1], nullptr);
  EXPECT_EQ(p1->lists[1], row_list_b);
  testing::internal::CaptureStderr();
  EXPECT_EQ(select_processor(2), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SYSTEM ERROR. Such CPU is Not Supported. \n");
}

// Broken descriptors: each must be reported with its own message.
const Ref two_entries[] = {
    {REF_TEXT, "Dn", nullptr}, {REF_TEXT, "{.W", nullptr}, {REF_END, nullptr, nullptr}};
uint16_t endless[MAX_LIST + 1];
Ref endless_entries[MAX_LIST + 1];

Bfd broken(uint16_t kind, uint16_t id, uint32_t mask) {
  Bfd b{};
  b.kind = kind;
  b.id = id;
  b.position = 5;
  b.mask = mask;
  b.text = "%1d";
  return b;
}

TEST(Tables, SelfCheckReportsEachKindOfFault) {
  for (int i = 0; i <= MAX_LIST; ++i) {
    endless[i] = 1;
    endless_entries[i] = Ref{REF_NONE, nullptr, nullptr};
  }
  // Holds the descriptor by value, so each one must be complete before the array below copies it.
  struct Case {
    Bfd bfd;
    const char* message;
  };
  Bfd kind = broken(7, 9001, 0x7);
  Bfd zero = broken(BFD_NUMBER, 9002, 0);
  Bfd over = broken(BFD_NUMBER, 9003, 0xFFFFFFFF);
  over.position = 9;                           // a long field starting in word 4 needs a sixth word
  // With a listed owner the "n" in "Dn" resolves, which leaves the unclosed brace in the second
  // entry as the fault to be found.
  Bfd bracket = broken(BFD_ENUM, 4070, 0x38);  // owner 4070 knows "n"
  bracket.entries = two_entries;
  Bfd no_exc_end = broken(BFD_ENUM, 9005, 0x38);
  // Points straight at the END entry: an empty but properly closed list, so that the exceptions
  // are the list without an end.
  no_exc_end.entries = two_entries + 2;
  no_exc_end.exceptions = endless;
  Bfd no_entry_end = broken(BFD_ENUM, 9006, 0x38);
  no_entry_end.entries = endless_entries;
  Bfd owner = broken(BFD_FIXED, 9007, 0);
  owner.text = "Dn";
  Case cases[] = {
      {kind, "SYSTEM ERROR. Undefined Kind of BFD 9001.\n"},
      {zero, "SYSTEM ERROR. Zero Mask Pattern in BFD 9002.\n"},
      {over, "SYSTEM ERROR. Code Offset Goes Over.\n"},
      {bracket, "SYSTEM ERROR. Missing Right Default Brackt in BFD 4070.\n"},
      {no_exc_end, "SYSTEM ERROR. No Exceptions-End in BFD 9005.\n"},
      {no_entry_end, "SYSTEM ERROR. No Syntaxes-End in BFD 9006.\n"},
      {owner, "SYSTEM ERROR. ID 9007 Not Exists in VSD \"n\".\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    int faults = check_bfd(&c.bfd);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_GE(faults, 1) << c.message;
    // Looks for the message anywhere in the output, since one descriptor may draw more than one
    // report.
    EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
  }
}

}  // namespace
