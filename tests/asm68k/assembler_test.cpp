// The line assembler engine: encodings, operand forms, errors, labels and
// expressions.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "asm68k/asm_lexer.h"
#include "asm68k/asm_symbols.h"
#include "asm68k/assembler.h"

namespace {

// Feeds source lines to the assembler one at a time and compares the machine words, the produced
// flag and the error text with fixed expectations. run gathers the outputs of one call in a Result
// and hex turns its words into text, so that the case tables can hold plain strings. The label
// tests connect a small symbol table through the global asm_symbol_hooks and disconnect it
// afterwards. The lexer is also tested directly through scan_token, and the last test feeds in
// extreme input.
struct Result {
  int16_t ok;
  std::vector<uint16_t> words;
  bool produced;
  std::string error;
};

// The default address matters to the expectations: "*" and PC-relative operands are worked out
// from 0x1000 unless a test passes another one.
Result run(const std::string& line, uint32_t address = 0x1000, uint16_t cpu = 0) {
  // Five words hold the longest encoding in the tables: MOVE.L #$12345678,$1000.L takes one opcode
  // word, two for the immediate value and two for the address.
  uint16_t code[5];
  // Starts at 0 so that a call that fails before setting a length gives an empty word list instead
  // of a copy of uninitialised words.
  uint16_t length = 0;
  bool produced = false;
  std::string error;
  Result r;
  r.ok = assemble(address, line, code, length, produced, error, cpu);
  r.words.assign(code, code + length);
  r.produced = produced;
  r.error = error;
  return r;
}

// Gives four upper-case digits per word with one blank between words: 0x303C, 0x1234 becomes "303C
// 1234", and no words give an empty string. The separator depends on whether anything has been
// written yet, so there is no trailing blank to upset the comparison.
std::string hex(const std::vector<uint16_t>& w) {
  std::string s;
  char buf[8];
  for (uint16_t x : w) {
    std::snprintf(buf, sizeof buf, "%s%04X", s.empty() ? "" : " ", x);
    s += buf;
  }
  return s;
}

// One line that must assemble. The address is part of the case because branches and PC-relative
// operands encode a distance; cpu 1 admits instructions such as MOVEC and RTD that the error table
// expects cpu 0 to refuse.
struct Case {
  const char* line;
  uint32_t address;
  uint16_t cpu;
  const char* words;
};

// Branch distances count from the instruction address plus 2. At 0x1000, BRA *+$81 gives 0x1081 -
// 0x1002 = 0x7F, which fits the opcode byte (607F); *+$82 gives 0x80, which no longer fits as a
// signed byte and takes an extra word. BRA *+2 has distance 0, which the byte form cannot express,
// so it takes the word form too. In a PC-relative operand the number is the target, measured from
// its extension word: $1014(PC) in BTST #1 gives 0x1014 - 0x1004 = 0x10.
TEST(Assembler, Encodes) {
  // A short absolute address is sign-extended, so $1234 fits one word while $8000 needs two;
  // $FFFFFE goes short as FFFE because only 24 address bits count. MOVEM masks depend on the mode:
  // for -(SP) the order is reversed with D0 in bit 15, so D0-D2/A6 is E002, while (A7)+ has D0 in
  // bit 0, so D0-D2/A2 is 0407.
  const Case cases[] = {
      {"MOVE D0,D1", 0x1000, 0, "3200"},
      {"MOVE.B D0,D1", 0x1000, 0, "1200"},
      {"move.l d0,d1", 0x1000, 0, "2200"},
      {"MOVE.W #$1234,D0", 0x1000, 0, "303C 1234"},
      {"MOVE.L #$12345678,$1000.L", 0x1000, 0, "23FC 1234 5678 0000 1000"},
      {"MOVE.W $1234,D0", 0x1000, 0, "3038 1234"},
      {"MOVE.W $8000,D0", 0x1000, 0, "3039 0000 8000"},
      {"MOVE.W $12345,D0", 0x1000, 0, "3039 0001 2345"},
      {"MOVE.W $FF8000.W,D0", 0x1000, 0, "3038 8000"},
      {"MOVE.W $FFFFFE,D0", 0x1000, 0, "3038 FFFE"},
      {"MOVE.W -2,D0", 0x1000, 0, "3038 FFFE"},
      {"MOVE.W -65536,D0", 0x1000, 0, "3039 FFFF 0000"},  // not reachable by a short address
      {"MOVE.W $FF0000,D0", 0x1000, 0, "3039 00FF 0000"},
      {"MOVE.W $04(A0,D3 .W),D0", 0x1000, 0, "3030 3004"},
      {"MOVE.W 4(A0,D3.L),D0", 0x1000, 0, "3030 3804"},
      {"MOVE.W -2(A0),(A1)+", 0x1000, 0, "32E8 FFFE"},
      {"MOVE.L (SP)+,-(A7)", 0x1000, 0, "2F1F"},
      {"MOVEA.L A0,A1", 0x1000, 0, "2248"},
      {"MOVE.W A0,D0", 0x1000, 0, "3008"},
      {"MOVE SR,D0", 0x1000, 0, "40C0"},
      {"MOVE.W #$2700,SR", 0x1000, 0, "46FC 2700"},
      {"MOVE D1,CCR", 0x1000, 0, "44C1"},
      {"MOVE.L A0,USP", 0x1000, 0, "4E60"},
      {"MOVE USP,A6", 0x1000, 0, "4E6E"},
      {"MOVEM.L D0-D2/A6,-(SP)", 0x1000, 0, "48E7 E002"},
      {"MOVEM.L D0/D1/D2/A6,-(A7)", 0x1000, 0, "48E7 E002"},
      {"MOVEM.L (A7)+,D0-D2/A2", 0x1000, 0, "4CDF 0407"},
      {"MOVEM.W A6-D6,(A0)", 0x1000, 0, "4890 7FC0"},
      {"MOVEQ #-1,D7", 0x1000, 0, "7EFF"},
      {"MOVEQ #$7F,D0", 0x1000, 0, "707F"},
      {"MOVEQ #-128,D0", 0x1000, 0, "7080"},
      {"MOVEQ #$FF,D0", 0x1000, 0, "70FF"},
      {"LINK A6,#$FFFF", 0x1000, 0, "4E56 FFFF"},
      {"LINK A6,#-$8000", 0x1000, 0, "4E56 8000"},
      {"MOVEP.W D0,$10(A0)", 0x1000, 0, "0188 0010"},
      {"BRA *", 0x1000, 0, "60FE"},
      {"BRA.S *", 0x1000, 0, "60FE"},
      {"BRA *+$81", 0x1000, 0, "607F"},
      {"BRA *+$82", 0x1000, 0, "6000 0080"},
      {"BRA *+$100", 0x1000, 0, "6000 00FE"},
      {"BRA.L $1012", 0x1000, 0, "6000 0010"},
      {"BRA *+2", 0x1000, 0, "6000 0000"},
      {"BNE $1000", 0x1000, 0, "66FE"},
      {"BEQ.L $1102", 0x1000, 0, "6700 0100"},
      {"BSR *-$7E", 0x1000, 0, "6180"},
      {"DBF D0,*", 0x1000, 0, "51C8 FFFE"},
      {"DBF D0,*", 0x5000, 0, "51C8 FFFE"},
      {"DBRA D1,*", 0x1000, 0, "51C9 FFFE"},
      {"DBNE D1,$1000", 0x1000, 0, "56C9 FFFE"},
      {"DBT D1,*", 0x1000, 0, "50C9 FFFE"},
      {"SEQ D0", 0x1000, 0, "57C0"},
      {"ST.B (A0)", 0x1000, 0, "50D0"},
      {"EXG A1,D2", 0x1000, 0, "C589"},
      {"EXG D2,A1", 0x1000, 0, "C589"},
      {"EXG D1,D2", 0x1000, 0, "C342"},
      {"EXG A0,A1", 0x1000, 0, "C149"},
      {"ADDQ #8,D0", 0x1000, 0, "5040"},
      {"ADDQ.L #1,A0", 0x1000, 0, "5288"},
      {"SUBQ.B #2,(A0)", 0x1000, 0, "5510"},
      {"ADD.W D0,D1", 0x1000, 0, "D240"},
      {"ADD.W D0,(A0)", 0x1000, 0, "D150"},
      {"ADD.L A0,D1", 0x1000, 0, "D288"},
      {"ADDA.W D0,A1", 0x1000, 0, "D2C0"},
      {"ADDA.L #$10000,A0", 0x1000, 0, "D1FC 0001 0000"},
      {"ADDI.W #1,D0", 0x1000, 0, "0640 0001"},
      {"ADDI.B #$FF,(A0)", 0x1000, 0, "0610 00FF"},
      {"ADDX.W -(A0),-(A1)", 0x1000, 0, "D348"},
      {"ADD.W #1,D0", 0x1000, 0, "D07C 0001"},
      {"CMPI.L #1,D0", 0x1000, 0, "0C80 0000 0001"},
      {"CMPM.B (A0)+,(A1)+", 0x1000, 0, "B308"},
      {"ANDI.B #$12,CCR", 0x1000, 0, "023C 0012"},
      {"ORI #$0700,SR", 0x1000, 0, "007C 0700"},
      {"EORI.W #$1234,SR", 0x1000, 0, "0A7C 1234"},
      {"EOR.L D0,(A0)", 0x1000, 0, "B190"},
      {"CLR.L -(A0)", 0x1000, 0, "42A0"},
      {"EXT.W D0", 0x1000, 0, "4880"},
      {"EXT.L D3", 0x1000, 0, "48C3"},
      {"SWAP D0", 0x1000, 0, "4840"},
      {"LEA $10(A0),A1", 0x1000, 0, "43E8 0010"},
      {"LEA $1010(PC),A0", 0x1000, 0, "41FA 000E"},
      {"LEA.L $1006(PC,D1.W),A0", 0x1000, 0, "41FB 1004"},
      {"PEA $1234", 0x1000, 0, "4878 1234"},
      {"JMP (A0)", 0x1000, 0, "4ED0"},
      {"JSR $12345678", 0x1000, 0, "4EB9 1234 5678"},
      {"LINK A6,#-4", 0x1000, 0, "4E56 FFFC"},
      {"LINK A6,#-$0004", 0x1000, 0, "4E56 FFFC"},
      {"ULNK A6", 0x1000, 0, "4E5E"},
      {"UNLK A6", 0x1000, 0, "4E5E"},
      {"TRAP #15", 0x1000, 0, "4E4F"},
      {"STOP #$2700", 0x1000, 0, "4E72 2700"},
      {"NOP", 0x1000, 0, "4E71"},
      {"RTS ; return", 0x1000, 0, "4E75"},
      {"CHK D0,D1", 0x1000, 0, "4380"},
      {"MULU.W #10,D0", 0x1000, 0, "C0FC 000A"},
      {"DIVS (A0),D1", 0x1000, 0, "83D0"},
      {"LSL.W #1,D0", 0x1000, 0, "E348"},
      {"ASR.L D0,D1", 0x1000, 0, "E0A1"},
      {"ROXL.W (A0)+", 0x1000, 0, "E5D8"},
      {"ROR.B #8,D2", 0x1000, 0, "E01A"},
      {"ASL (A0)", 0x1000, 0, "E1D0"},
      {"BTST #4,$102", 0x1000, 0, "0838 0004 0102"},
      {"BTST D1,D0", 0x1000, 0, "0300"},
      {"BTST D0,#$12", 0x1000, 0, "013C 0012"},
      {"BTST #1,$1014(PC)", 0x1000, 0, "083A 0001 0010"},
      {"BSET.B #7,(A0)", 0x1000, 0, "08D0 0007"},
      {"BCLR D2,D3", 0x1000, 0, "0583"},
      {"MOVEM.L $4C(PC),D0/D1", 0x38, 0, "4CFA 0003 0010"},
      {"TAS (A0)", 0x1000, 0, "4AD0"},
      {"NBCD D0", 0x1000, 0, "4800"},
      {"ABCD -(A0),-(A1)", 0x1000, 0, "C308"},
      {"MOVE.L R15,D0", 0x1000, 0, "200F"},
      {"MOVE.B #'A',D0", 0x1000, 0, "103C 0041"},
      {"MOVE.L #'ABCD',D0", 0x1000, 0, "203C 4142 4344"},
      {"MOVE.B #E'A',D0", 0x1000, 0, "103C 00C1"},
      {"MOVE.W #(1+2)*3,D0", 0x1000, 0, "303C 0009"},
      {"MOVE.W #1+2*3,D0", 0x1000, 0, "303C 0007"},  // "+" binds more loosely
      {"MOVE.W #1<<4!1,D0", 0x1000, 0, "303C 0011"},
      {"MOVE.W #%1010,D0", 0x1000, 0, "303C 000A"},
      {"MOVE.W #@17,D0", 0x1000, 0, "303C 000F"},
      {"MOVE.W #7//4,D0", 0x1000, 0, "303C 0003"},
      {"MOVE.W #~0,D0", 0x1000, 0, "303C FFFF"},
      {"MOVE.L #2>1,D0", 0x1000, 0, "203C FFFF FFFF"},
      {"MOVEC VBR,D0", 0x1000, 1, "4E7A 0801"},
      {"MOVEC A0,SFCR", 0x1000, 1, "4E7B 8000"},
      {"MOVE CCR,D0", 0x1000, 1, "42C0"},
      {"MOVES.B (A0),D1", 0x1000, 1, "0E10 1000"},
      {"MOVES.W A1,$10(A0)", 0x1000, 1, "0E68 9800 0010"},
      {"RTD #4", 0x1000, 1, "4E74 0004"},
      {"MOVE USP,A0", 0x1000, 1, "4E68"},
  };
  for (const Case& c : cases) {
    Result r = run(c.line, c.address, c.cpu);
    EXPECT_EQ(r.ok, 1) << c.line << ": " << r.error;
    EXPECT_EQ(hex(r.words), c.words) << c.line;
    // A line that failed to assemble is already reported by the first check, so this one speaks up
    // only when a line succeeded without claiming any code.
    EXPECT_TRUE(r.produced || !r.ok) << c.line;
  }
}

// Many cases sit just past a limit whose last good value is in the Encodes table. MOVEQ takes -128
// to $FF, so #$100 and #-129 are refused; cut to a byte, -129 would be 0x7F. ADDQ takes 1 to 8,
// with 8 encoded as 0, so #0 must be an error rather than a silent 8.
TEST(Assembler, Errors) {
  struct E {
    const char* line;
    uint16_t cpu;
    const char* error;
  } cases[] = {
      {"MOVE.W D9,D0", 0, "ASM : Undefined symbol."},  // D9 is no register: a name
      {"MOVE.W D0,D9", 0, "ASM : Undefined symbol."},
      {"MOVE.W D0", 0, "ASM : Format error."},
      {"MOVE.W D0 D1", 0, "ASM : Illegal operand."},
      {"MOVEQ #$100,D0", 0, "ASM : Value error."},
      {"ADDQ #9,D0", 0, "ASM : Value error."},
      {"ADDQ #0,D0", 0, "ASM : Value error."},
      {"BRA *+2+32768", 0, "ASM : Address error."},
      // The short form cannot hold a zero displacement (0 selects the long form).
      {"BRA.S *+2", 0, "ASM : Address error."},
      {"BSR.S *+2", 0, "ASM : Address error."},
      {"BEQ.S *+2", 0, "ASM : Address error."},
      {"MOVEC VBR,D0", 0, "ASM : Unknown opecode."},
      {"RTD #4", 0, "ASM : Unknown opecode."},
      {"FOO D0", 0, "ASM : Unknown opecode."},
      {"D0 D1", 0, "ASM : Invalid opecode."},
      {"NOP D0", 0, "ASM : Not terminated error."},
      {"MOVE.W #1/0,D0", 0, "ASM : Division by zero."},
      {"MOVE.W #(1,D0", 0, "ASM : Nesting error."},
      {"MOVE.W #'ABCDE',D0", 0, "ASM : String too long."},
      {"MOVE.W #UNKNOWN,D0", 0, "ASM : Undefined symbol."},
      {"MOVEM.L (A0)+,D0/D0", 0, "ASM : Illegal operand."},
      {"MOVEM.L (A0)+,D0-D2-D3", 0, "ASM : Illegal operand."},
      {"MOVE.B #$100,D0", 0, "ASM : Value error."},
      {"MOVEQ #-129,D0", 0, "ASM : Value error."},  // would become #127
      {"MOVEQ #-256,D0", 0, "ASM : Value error."},
      {"LINK A6,#-$8001", 0, "ASM : Value error."},  // would become #$7FFF
      {"MOVE.W -$8001(A0),D0", 0, "ASM : Address error."},
      {"BTST.L #1,(A0)", 0, "ASM : Illegal operand."},
      {"JMP (A0)+", 0, "ASM : Illegal operand."},
      {"NOP.W", 0, "ASM : Not terminated error."},
  };
  for (const E& c : cases) {
    // The address is fixed, which the branch cases rely on only relatively: *+2+32768 is a
    // distance of 32768 from any start, one more than a signed word holds.
    Result r = run(c.line, 0x1000, c.cpu);
    EXPECT_EQ(r.ok, 0) << c.line << " gave " << hex(r.words);
    EXPECT_EQ(r.error, c.error) << c.line;
    EXPECT_FALSE(r.produced) << c.line;
  }
}

// Success and produced are separate answers: these lines are valid, yet a caller must not store
// anything or advance for them. Leading blanks do not stop "*" from opening a comment.
TEST(Assembler, CommentAndEmptyLinesProduceNothing) {
  for (const char* line : {"* comment", "; comment", "", "   ", "\t* indented comment"}) {
    Result r = run(line);
    EXPECT_EQ(r.ok, 1) << line;
    EXPECT_FALSE(r.produced) << line;
    EXPECT_TRUE(r.words.empty()) << line;
  }
  // "*" after another token is the location counter, not a comment.
  EXPECT_EQ(hex(run("BRA *").words), "60FE");
}

// This failure is reported on the standard error stream, so the test captures it and compares the
// whole text, including the blank before the newline. The capture has to be fetched before the
// other checks, as that also ends it.
TEST(Assembler, UnknownProcessorFails) {
  testing::internal::CaptureStderr();
  Result r = run("NOP", 0x1000, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SYSTEM ERROR. Such CPU is Not Supported. \n");
  EXPECT_EQ(r.ok, 0);
  EXPECT_FALSE(r.produced);
}

// The hook functions get no context argument, so the symbols they work on have to live at
// namespace scope, shared with the fixture and the test body.
std::map<std::string, uint32_t> table;
int16_t value_of(const char* name, uint32_t* value) {
  // Uses find because operator[] would insert the missing name, which would turn an undefined
  // symbol into 0 and use up one of the four places.
  auto it = table.find(name);
  if (it == table.end()) return 0;
  *value = it->second;
  return 1;
}
// Would overwrite an existing name without complaint, so the duplicate error expected below has to
// come from the assembler, before it calls this. The size test comes first and looks only at the
// count: with four entries even a known name is refused.
int16_t define_label(const char* name, uint32_t address) {
  if (table.size() >= 4) return 0;  // a small table that can fill up
  table[name] = address;
  return 1;
}

// Connects the symbol hooks for the length of one test. Both the table and the hooks are global,
// so the table is cleared before each test and the hooks are set back to null after it; otherwise
// labels would leak into tests that expect none.
class AssemblerLabels : public testing::Test {
 protected:
  void SetUp() override {
    table.clear();
    asm_symbol_hooks.value_of = value_of;
    asm_symbol_hooks.define_label = define_label;
  }
  void TearDown() override {
    asm_symbol_hooks.value_of = nullptr;
    asm_symbol_hooks.define_label = nullptr;
  }
};

// The steps build on one another: each label defined stays in the table for the later lines, and
// the last check depends on how many there are by then.
TEST_F(AssemblerLabels, LabelsAreDefinedOnceAndUsable) {
  Result r = run("LOOP: NOP", 0x2000);
  EXPECT_EQ(r.ok, 1);
  EXPECT_EQ(hex(r.words), "4E71");
  EXPECT_EQ(table["LOOP"], 0x2000u);
  EXPECT_EQ(run("LOOP: NOP", 0x2002).error, "ASM : Duplicate label.");
  // The backward distance is 0x2000 - 0x2004 = -4, so BRA gives the byte FC and DBF the word FFFC.
  EXPECT_EQ(hex(run("BRA LOOP", 0x2002).words), "60FC");
  EXPECT_EQ(hex(run("DBF D0,LOOP", 0x2002).words), "51C8 FFFC");
  // Labels are case-sensitive; the label stays defined when the line fails.
  Result bad = run("loop: MOVE.W D9,D0", 0x2004);
  EXPECT_EQ(bad.ok, 0);
  // count is used so that the check cannot create the entry it is looking for. The label survives
  // although the rest of its line failed.
  EXPECT_EQ(table.count("loop"), 1u);
  Result only = run("HERE:", 0x2006);
  EXPECT_EQ(only.ok, 1);
  // A label alone is a valid line without code, but it still takes a place in the table.
  EXPECT_FALSE(only.produced);
  // Added directly as the fourth entry after LOOP, loop and HERE. The table is now full, so
  // define_label returns 0 for FULL and the assembler turns that into the storage error.
  table["X1"] = 0;
  EXPECT_EQ(run("FULL: NOP", 0x2008).error, "ASM : Event point storage full.");
}

// Register aliases come back under one spelling, so sp and R15 are both A7. The processor decides
// what is a keyword: USP is an ordinary name for cpu 0 and a register token for cpu 1. Token text
// can differ from the source: a label loses its colon, and a string loses its outer quotes and has
// doubled ones halved.
TEST(AssemblerLexer, TokensAndKeywords) {
  struct T {
    const char* text;
    uint16_t cpu;
    int type;
    const char* token;
  } cases[] = {
      {"sp", 0, 215, "A7"},          {"R15", 0, 215, "A7"},
      {"pcr", 0, 217, "PC"},         {"USP", 0, TOK_NAME, "USP"},
      {"USP", 1, 222, "USP"},        {"sfcr", 1, 220, "SFC"},
      {"VBR", 0, TOK_NAME, "VBR"},   {"LOOP:", 0, TOK_LABEL, "LOOP"},
      {"<>", 0, TOK_NE, "<>"},       {"=<", 0, TOK_LE, "=<"},
      {"!!", 0, TOK_XOR, "!!"},      {"\"", 0, TOK_NOT, "\""},
      {"$1F", 0, TOK_NUMBER, "$1F"}, {"'it''s'", 0, TOK_STRING, "it's"},
      {"#", 0, TOK_OTHER, "#"},
  };
  for (const T& c : cases) {
    AsmToken t = scan_token(c.text, 0, false, c.cpu);
    EXPECT_EQ(t.type, c.type) << c.text;
    EXPECT_EQ(t.text, c.token) << c.text;
  }
  // The third argument settles what "*" means: true lets it open a comment, which ends the line,
  // while false makes it the location counter or multiplication sign.
  EXPECT_EQ(scan_token("* x", 0, true, 0).type, TOK_END);
  EXPECT_EQ(scan_token("* x", 0, false, 0).type, TOK_STAR);
  EXPECT_EQ(to_ebcdic('a'), 0x81);
  EXPECT_EQ(to_ebcdic('~'), 0xA1);
  EXPECT_EQ(to_ebcdic('\x7F'), 0);
}

}  // namespace

namespace {

// Checks that extreme lines end in an ordinary result. Nesting has a limit somewhere between the
// 20 parentheses that pass and the 1000 that are refused, and a long run of minus signs counts
// towards nesting as well.
TEST(Assembler, HostileInputFailsCleanly) {
  std::string deep = "MOVE.W #" + std::string(1000, '(') + "1" + std::string(1000, ')') + ",D0";
  EXPECT_EQ(run(deep).error, "ASM : Nesting error.");
  std::string nested_ok = "MOVE.W #" + std::string(20, '(') + "1" + std::string(20, ')') + ",D0";
  EXPECT_EQ(hex(run(nested_ok).words), "303C 0001");
  std::string minus = "MOVE.W #" + std::string(1000, '-') + "1,D0";
  EXPECT_EQ(run(minus).error, "ASM : Nesting error.");
  EXPECT_EQ(run("MOVE.W #'AB,D0").ok, 0);  // unterminated string
  // Overlong words must be carried through to the usual lookup errors: 5000 letters are just an
  // undefined name, and 3000 an unknown opcode.
  EXPECT_EQ(run("MOVE.W " + std::string(5000, 'X') + ",D0").error, "ASM : Undefined symbol.");
  EXPECT_EQ(run(std::string(3000, 'N')).error, "ASM : Unknown opecode.");
  EXPECT_EQ(run("MOVEM.L " + std::string(200, '/') + ",-(A7)").ok, 0);
  EXPECT_EQ(run("MOVE.L #$FFFFFFFFFFFF,D0").ok, 1);   // digits past 32 bits wrap
  // The quotient 2147483648 does not fit a signed 32-bit integer, and a plain division would trap
  // on some processors. Like the shift by 40 below, which exceeds the width of a 32-bit value, it
  // is only required to assemble; the resulting words are not checked.
  EXPECT_EQ(run("MOVE.L #-2147483648/-1,D0").ok, 1);  // no overflow trap
  EXPECT_EQ(run("MOVE.L #1<<40,D0").ok, 1);
}

}  // namespace
