// Table faults met by the engines themselves: each prints its SYSTEM ERROR
// line and makes the current row (or alternative) fail, and the engine goes
// on with the next row. Small broken descriptions stand in for the real ones.
#include <gtest/gtest.h>

#include <string>

#include "asm68k/assembler.h"
#include "asm68k/disassembler.h"
#include "asm68k/tables.h"

namespace {

// Runs small descriptor tables, damaged on purpose in one place, through disassemble_with_lists
// and assemble_with_lists while stderr is captured. For the disassembler the damaged row stands
// before a plain GOOD row that matches the same word, so the text GOOD shows that the engine gave
// up the first row. For the assembler a lone row is followed by the terminator, and the fault
// comes back as the error text. The endless lists at namespace scope hold nothing useful until the
// first test fills them.
constexpr Ref T(const char* s) { return Ref{REF_TEXT, s, nullptr}; }
constexpr Ref B(const Bfd& b) { return Ref{REF_BFD, nullptr, &b}; }
constexpr Ref NONE{REF_NONE, nullptr, nullptr};
constexpr Ref END{REF_END, nullptr, nullptr};

Bfd number(uint16_t id, uint16_t position, uint32_t mask, const char* format) {
  Bfd b{};
  b.kind = BFD_NUMBER;
  b.id = id;
  b.position = position;
  b.mask = mask;
  b.text = format;
  return b;
}

// Position 5 puts the field in the opcode word, so a mask of 0x0003 on 0x1234 gives the value 0.
// That value is the index into entries. A null exceptions pointer stands for a descriptor that
// excludes no value.
Bfd enumeration(uint16_t id, uint16_t mode, uint32_t mask, const Ref* entries,
                const uint16_t* exceptions = nullptr) {
  Bfd b{};
  b.kind = BFD_ENUM;
  b.id = id;
  b.mode = mode;
  b.position = 5;
  b.mask = mask;
  b.entries = entries;
  b.exceptions = exceptions;
  return b;
}

// One element longer than MAX_LIST, so that a scan giving up at that limit runs out of patience
// before it runs out of array.
uint16_t no_end[MAX_LIST + 1];
Ref no_end_entries[MAX_LIST + 1];
const Ref two[] = {T("X"), T("Y"), END};

std::string disassemble_with(const Ref& op1, std::string* err, uint16_t* length) {
  // Both real rows match 0x1234 under a full mask, and their order matters: with GOOD first, the
  // damaged operand would not be reached.
  Row rows[] = {
      {9000, 0xFFFF, 0x1234, "BROKEN", op1, NONE},
      {9001, 0xFFFF, 0x1234, "GOOD", NONE, NONE},
      {0, 0, 0, "****", NONE, NONE},
  };
  Row* lists[] = {rows, nullptr};
  const uint16_t words[5] = {0x1234, 0x0001, 0x0002, 0x0003, 0x0004};
  std::string text;
  testing::internal::CaptureStderr();
  disassemble_with_lists(lists, 0x1000, words, text, *length);
  *err = testing::internal::GetCapturedStderr();
  return text;
}

TEST(TableFaults, DisassemblerReportsAndFallsThrough) {
  for (int i = 0; i <= MAX_LIST; ++i) {
    // The filler must differ from the field values under test, or a match could end the scan
    // early. The word 0x1234 gives 0 under the exceptions mask 0x0003 and 4 under the pattern mask
    // 0x000F, and neither is 7.
    no_end[i] = 7;
    no_end_entries[i] = NONE;
  }
  // The message expected for this descriptor has no line end, unlike the other five, and the
  // comparison below is exact.
  Bfd zero = number(9101, 5, 0, "%d");
  Bfd kind = number(9102, 5, 0x7, "%d");
  kind.kind = 7;
  // Position 9 is the fifth and last code word, so a 32-bit field starting there would need a
  // sixth.
  Bfd over = number(9103, 9, 0xFFFFFFFF, "%d");
  Bfd exceptions = enumeration(9104, MODE_PLAIN, 0x0003, two, no_end);
  Bfd entries = enumeration(9105, MODE_PLAIN, 0x0007, no_end_entries);
  Bfd patterns{};
  patterns.kind = BFD_PATTERN;
  patterns.id = 9106;
  patterns.position = 5;
  patterns.mask = 0x000F;
  patterns.patterns = no_end;
  patterns.entries = two;
  struct Case {
    const Bfd* bfd;
    const char* message;
  } cases[] = {
      {&zero, "SYSTEM ERROR. Zero Mask Pattern in BFD 9101."},
      {&kind, "SYSTEM ERROR. Undefined Kind of BFD 9102.\n"},
      {&over, "SYSTEM ERROR. Code Offset Goes Over.\n"},
      {&exceptions, "SYSTEM ERROR. No Exceptions-End in BFD 9104.\n"},
      {&entries, "SYSTEM ERROR. No Syntaxes-End in BFD 9105.\n"},
      {&patterns, "SYSTEM ERROR. No Patterns-End in BFD 9106.\n"},
  };
  for (const Case& c : cases) {
    std::string err;
    uint16_t length = 0;
    EXPECT_EQ(disassemble_with(B(*c.bfd), &err, &length), "GOOD") << c.message;
    EXPECT_EQ(err, c.message);
    // The GOOD row has no operands, so a length of 1 also shows that the abandoned row left no
    // extra words counted.
    EXPECT_EQ(length, 1);
  }
}

// The "n" in "Xn" is a placeholder name, but owner 9200 is not listed for it. Unlike the faults
// above, this one does not drop the row: the call still returns 1 and the unexpanded text stands.
TEST(TableFaults, UnlistedOwnerKeepsTheTextAsFarAsExpanded) {
  Row rows[] = {{9200, 0xFFFF, 0x1234, "Xn", NONE, NONE}, {0, 0, 0, "****", NONE, NONE}};
  Row* lists[] = {rows, nullptr};
  const uint16_t words[5] = {0x1234};
  std::string text;
  uint16_t length;
  testing::internal::CaptureStderr();
  EXPECT_EQ(disassemble_with_lists(lists, 0, words, text, length), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SYSTEM ERROR. ID 9200 Not Exists in VSD \"n\".\n");
  EXPECT_EQ(text, "Xn");
}

// Hands back the error text and the captured stderr; code, length and the return value are
// dropped, so a test that needs those calls assemble_with_lists itself.
std::string assemble_with(Row* rows, const std::string& line, std::string* err) {
  Row* lists[] = {rows, nullptr};
  uint16_t code[5], length;
  bool produced;
  std::string error;
  testing::internal::CaptureStderr();
  assemble_with_lists(lists, 0x1000, line, code, length, produced, error, 0);
  *err = testing::internal::GetCapturedStderr();
  return error;
}

TEST(TableFaults, AssemblerReports) {
  // The brace opens a default part that is never closed. The typed BAD.W agrees with the mnemonic
  // up to that point, which brings the engine to the brace.
  Row bracket[] = {{9300, 0xFFFF, 0x1000, "BAD{.W", NONE, NONE}, {0, 0, 0, "****", NONE, NONE}};
  std::string err;
  EXPECT_EQ(assemble_with(bracket, "BAD.W", &err), "ASM : System error.");
  EXPECT_EQ(err, "SYSTEM ERROR. Missing Right Default Brackt in BFD 9300.\n");

  Bfd big = number(9310, 4, 0xFFFFFFFF, "#%d");
  Row over[] = {{9301, 0xFFFF, 0x1000, "BIG", B(big), NONE}, {0, 0, 0, "****", NONE, NONE}};
  EXPECT_EQ(assemble_with(over, "BIG #1", &err), "ASM : System error.");
  EXPECT_EQ(err, "SYSTEM ERROR. Code Offset Goes Over.\n");

  // An Overlay descriptor takes the value chosen by its group's plain
  // descriptor (9320 -> group 932); a value it cannot take is a table fault.
  static const Ref ab[] = {T("A"), T("B"), END};
  // Entry 0 is X and entry 1 is NONE, so the list has its end marker but offers no text for the
  // value 1.
  static const Ref x_only[] = {T("X"), NONE, END};
  static const uint16_t exclude_1[] = {1, LIST_END};
  static const uint16_t only_0[] = {0, LIST_END};
  Bfd plain = enumeration(9320, MODE_PLAIN, 0x0001, ab);
  Bfd excluded = enumeration(9321, MODE_OVERLAY, 0x0001, two, exclude_1);
  Bfd absent = enumeration(9322, MODE_OVERLAY, 0x0001, x_only);
  Bfd unlisted{};
  unlisted.kind = BFD_PATTERN;
  unlisted.id = 9323;
  unlisted.mode = MODE_OVERLAY;
  unlisted.position = 5;
  unlisted.mask = 0x0001;
  unlisted.patterns = only_0;
  unlisted.entries = two;
  struct Case {
    const Bfd* overlay;
    const char* message;
  } cases[] = {
      {&excluded, "SYSTEM ERROR. Inconsistent Exceptions in Overlay-BFD 9321.\n"},
      {&absent, "SYSTEM ERROR. Inconsistent Syntaxes in Overlay-BFD 9322.\n"},
      {&unlisted, "SYSTEM ERROR. Inconsistent Patterns in Overlay-BFD 9323.\n"},
  };
  for (const Case& c : cases) {
    Row rows[] = {{9302, 0xFFFF, 0x1000, "OVL", B(plain), B(*c.overlay)}, {0, 0, 0, "****", NONE, NONE}};
    // B is entry 1 of the plain descriptor, so the overlay has to take 1 as well. The first
    // overlay excludes 1, the second has NONE there, and the third lists only the pattern 0.
    EXPECT_EQ(assemble_with(rows, "OVL B,Y", &err), "ASM : System error.") << c.message;
    EXPECT_EQ(err, c.message);
  }
  // The same Overlay with a value it can take assembles.
  Row fine[] = {{9302, 0xFFFE, 0x1000, "OVL", B(plain), B(excluded)}, {0, 0, 0, "****", NONE, NONE}};
  Row* lists[] = {fine, nullptr};
  uint16_t code[5], length;
  bool produced;
  std::string error;
  EXPECT_EQ(assemble_with_lists(lists, 0, "OVL A,X", code, length, produced, error, 0), 1) << error;
  EXPECT_EQ(code[0], 0x1000);
  // A chooses 0, for which the overlay's text is X. Typing Y is then an ordinary mismatch in the
  // operand, and the line is refused with 0.
  EXPECT_EQ(assemble_with_lists(lists, 0, "OVL A,Y", code, length, produced, error, 0), 0);
}

}  // namespace
