// The disassembler engine: rendering, lengths, row fall-through, processor
// selection, symbols and the extended format.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "asm68k/asm_symbols.h"
#include "asm68k/disassembler.h"
#include "asm68k/ext_format.h"

namespace {

// Checks the disassembler by feeding it instruction words, an address and a processor number, then
// comparing the text, word count and result that come back. Most tests walk a table of these rows
// through render, which makes one disassemble call per row. The symbol tests also install a lookup
// hook that reads a shared map, and the hook must be cleared afterwards because the other tables
// expect plain addresses. The last two tests call the number formatter and the tab expander
// directly.
struct Case {
  uint32_t address;
  // In these tables 0 selects the 68000 and 1 the 68010; forms such as MOVEC and RTD render only
  // with 1.
  uint16_t cpu;
  // Five words hold the longest row, MOVE.L #$12345678,$001000.L: the opcode, two immediate words
  // and two address words. A shorter initialiser leaves the remaining words zero.
  uint16_t words[5];
  const char* text;
  // Counted in 16-bit words, opcode included, not in bytes.
  uint16_t length;
};

// The text is returned while length and result go out through the pointers, so callers must finish
// the render statement before they read either one.
std::string render(const Case& c, uint16_t* length, int16_t* result) {
  std::string text;
  *result = disassemble(c.address, c.words, text, *length, c.cpu);
  return text;
}

TEST(Disassembler, RendersInstructions) {
  // Branches count from the address after the opcode: $66FE at $1000 is $1002 - 2 = $1000. The
  // MOVEM mask is reversed for -(A7): in $E002 bits 15 to 13 are D0 to D2 and bit 1 is A6, while
  // in $0407 for (A7)+ bits 0 to 2 are D0 to D2 and bit 10 is A2. In MOVEM at $0038 the mask sits
  // at $003A, so the displacement counts from $003C and gives $004C. BRA.S at address 0 wraps to
  // $FFFFFFFE and is not cut to 24 bits.
  const Case cases[] = {
      {0x1000, 0, {0x303C, 0x1234}, "MOVE.W  #$1234,D0", 2},
      {0x1000, 0, {0x48E7, 0xE002}, "MOVEM.L D0/D1/D2/A6,-(A7)", 2},
      {0x1000, 0, {0x4CDF, 0x0407}, "MOVEM.L (A7)+,D0/D1/D2/A2", 2},
      {0x1000, 0, {0x66FE}, "BNE.S   $001000", 1},
      {0x1000, 0, {0x6000, 0x0010}, "BRA.L   $001012", 2},
      {0x1000, 0, {0x60FE}, "BRA.S   $001000", 1},
      {0x1000, 0, {0x6100, 0xFFFE}, "BSR.L   $001000", 2},
      {0x1000, 0, {0x6700, 0x0100}, "BEQ.L   $001102", 2},
      {0x1000, 0, {0x51C8, 0xFFFE}, "DBRA.L  D0,$001000", 2},
      {0x1000, 0, {0x56C9, 0xFFFE}, "DBNE.L  D1,$001000", 2},
      {0x1000, 0, {0x57C0}, "SEQ.B   D0", 1},
      {0x1000, 0, {0x3030, 0x3004}, "MOVE.W  $04(A0,D3 .W),D0", 2},
      {0x1000, 0, {0x21B0, 0x1004, 0xA8FE}, "MOVE.L  $04(A0,D1 .W),-$02(A0,A2 .L)", 3},
      {0x1000, 0, {0x3038, 0x1234}, "MOVE.W  $001234.W,D0", 2},
      {0x1000, 0, {0x3038, 0x8000}, "MOVE.W  $FF8000.W,D0", 2},
      {0x1000, 0, {0x3039, 0x0012, 0x3456}, "MOVE.W  $123456.L,D0", 3},
      {0x1000, 0, {0x23FC, 0x1234, 0x5678, 0x0000, 0x1000}, "MOVE.L  #$12345678,$001000.L", 5},
      {0x1000, 0, {0x4E56, 0xFFFC}, "LINK    A6,#-$0004", 2},
      {0x1000, 0, {0x4E5E}, "ULNK    A6", 1},
      {0x1000, 0, {0x4E72, 0x2700}, "STOP    #$2700", 2},
      {0x1000, 0, {0x4E4F}, "TRAP    #15", 1},
      {0x1000, 0, {0x4E75}, "RTS", 1},
      {0x1000, 0, {0x4E60}, "MOVE.L  A0,USP", 1},
      {0x1000, 0, {0x4E68}, "MOVE.L  USP,A0", 1},
      {0x1000, 0, {0x40C0}, "MOVE.W  SR,D0", 1},
      {0x1000, 0, {0x46FC, 0x2700}, "MOVE.W  #$2700,SR", 2},
      {0x1000, 0, {0x7EFF}, "MOVEQ.L #$FF,D7", 1},
      {0x1000, 0, {0x5048}, "ADDQ.W  #8,A0", 1},
      {0x1000, 0, {0x5280}, "ADDQ.L  #1,D0", 1},
      {0x1000, 0, {0xD240}, "ADD.W   D0,D1", 1},
      {0x1000, 0, {0xD348}, "ADDX.W  -(A0),-(A1)", 1},
      {0x1000, 0, {0xD3C8}, "ADDA.L  A0,A1", 1},
      {0x1000, 0, {0x0C40, 0xFFFF}, "CMPI.W  #$FFFF,D0", 2},
      {0x1000, 0, {0x023C, 0x0012}, "ANDI.B  #$12,CCR", 2},
      {0x1000, 0, {0x0A7C, 0x1234}, "EORI.W  #$1234,SR", 2},
      {0x1000, 0, {0xB308}, "CMPM.B  (A0)+,(A1)+", 1},
      {0x1000, 0, {0xC342}, "EXG.L   D1,D2", 1},
      {0x1000, 0, {0xC388}, "EXG.L   D1,A0", 1},
      {0x1000, 0, {0x4880}, "EXT.W   D0", 1},
      {0x1000, 0, {0x48C0}, "EXT.L   D0", 1},
      {0x1000, 0, {0xE348}, "LSL.W   #1,D0", 1},
      {0x1000, 0, {0xE0A1}, "ASR.L   D0,D1", 1},
      {0x1000, 0, {0xE1D0}, "ASL.W   (A0)", 1},
      {0x1000, 0, {0xE5D8}, "ROXL.W  (A0)+", 1},
      {0x1000, 0, {0x0188, 0x0010}, "MOVEP.W D0,$0010(A0)", 2},
      {0x1000, 0, {0x0838, 0x0004, 0x0102}, "BTST.B  #$04,$000102.W", 3},
      {0x1000, 0, {0x0300}, "BTST.L  D1,D0", 1},
      {0x1000, 0, {0x013C, 0x0012}, "BTST.B  D0,#$12", 2},
      {0x1000, 0, {0x4840}, "SWAP.W  D0", 1},
      {0x1000, 0, {0x4AC0}, "TAS.B   D0", 1},
      {0x1000, 0, {0x41FA, 0x000E}, "LEA.L   $001010(PC),A0", 2},
      {0x1000, 0, {0x203B, 0x1004}, "MOVE.L  $001006(PC,D1 .W),D0", 2},
      // A displacement behind another extension word counts from that word.
      {0x0038, 0, {0x4CFA, 0x0003, 0x0010}, "MOVEM.L $00004C(PC),D0/D1", 3},
      {0x1000, 0, {0x083A, 0x0001, 0x0010}, "BTST.B  #$01,$001014(PC)", 3},
      {0x0000, 0, {0x60FC}, "BRA.S   $FFFFFFFE", 1},
      {0x1000, 1, {0x42C0}, "MOVE.W  CCR,D0", 1},
      {0x1000, 1, {0x4E7A, 0x0801}, "MOVEC.L VBR,D0", 2},
      {0x1000, 1, {0x4E7B, 0x8000}, "MOVEC.L A0,SFC", 2},
      {0x1000, 1, {0x0E10, 0x1000}, "MOVES.B (A0),D1", 2},
      {0x1000, 1, {0x0E68, 0x9800, 0x0010}, "MOVES.W A1,$0010(A0)", 3},
      {0x1000, 1, {0x4E74, 0x0004}, "RTD     #$0004", 2},
      {0x1000, 1, {0x303C, 0x1234}, "MOVE.W  #$1234,D0", 2},
  };
  for (const Case& c : cases) {
    // Starts at a count that no row expects, so a length left unwritten shows up as a failure.
    uint16_t length = 99;
    int16_t result;
    EXPECT_EQ(render(c, &length, &result), c.text) << std::hex << c.words[0];
    EXPECT_EQ(length, c.length) << c.text;
    EXPECT_EQ(result, 1) << c.text;
  }
}

TEST(Disassembler, UnknownFormsShowStarsWithLengthOne) {
  // Length stays 1 even where extension words follow, as with the empty MOVEM mask. The EXT rows
  // put 5 and 7 in bits 8 to 6: $4940 holds 101, and $4980 + $40 = $49C0 holds 111.
  const Case cases[] = {
      {0x1000, 0, {0x4AFC, 0x1234}, "", 1},  // ILLEGAL: no row but the terminator
      {0x1000, 0, {0x4E7A, 0x0801}, "", 1},  // MOVEC on a 68000
      {0x1000, 0, {0x42C0}, "", 1},          // MOVE from CCR on a 68000
      {0x1000, 0, {0x4E74, 0x0004}, "", 1},  // RTD on a 68000
      {0x1000, 0, {0x0E10, 0x1000}, "", 1},  // MOVES on a 68000
      {0x1000, 0, {0x48E7, 0x0000}, "", 1},  // MOVEM with an empty mask
      {0x1000, 0, {0x4940}, "", 1},          // EXT opmode 5
      {0x1000, 0, {0x4980 + 0x40}, "", 1},   // EXT opmode 7
      {0x1000, 0, {0x5108}, "", 1},          // SUBQ.B to an address register
      {0x1000, 1, {0x4E7A, 0x0002}, "", 1},  // MOVEC with CACR (excluded)
      {0x1000, 1, {0xF000}, "", 1},          // F-line
  };
  for (const Case& c : cases) {
    uint16_t length = 99;
    int16_t result;
    EXPECT_EQ(render(c, &length, &result), "****") << std::hex << c.words[0];
    EXPECT_EQ(length, 1);
    EXPECT_EQ(result, 0);
  }
}

// Renders are kept and handed out again (those that read only the opcode
// word, and whole instructions by the words they read); the same opcode word
// in other company must still render from its own extension words, address
// and processor, in any order.
TEST(Disassembler, RepeatedOpcodeWordsRenderFromTheirOwnWords) {
  // Row order matters, since neighbours share an opcode word and differ in one respect: $66FE in
  // its address, $42C0 in its processor, $217C only in its fourth word. Failing rows sit between
  // good ones, so a failure must not stick to the opcode, nor a kept success hide the failure.
  const Case cases[] = {
      {0x1000, 0, {0x303C, 0x1234}, "MOVE.W  #$1234,D0", 2},
      {0x1000, 0, {0x303C, 0x5678}, "MOVE.W  #$5678,D0", 2},
      {0x1000, 0, {0x66FE}, "BNE.S   $001000", 1},
      {0x2000, 0, {0x66FE}, "BNE.S   $002000", 1},
      {0x1000, 0, {0x48E7, 0xE002}, "MOVEM.L D0/D1/D2/A6,-(A7)", 2},
      {0x1000, 0, {0x48E7, 0x0000}, "****", 1},  // the empty mask fails the row
      {0x1000, 0, {0x48E7, 0x8000}, "MOVEM.L D0,-(A7)", 2},
      {0x1000, 1, {0x42C0}, "MOVE.W  CCR,D0", 1},
      {0x1000, 0, {0x42C0}, "****", 1},  // the 68010 form on a 68000
      {0x1000, 1, {0x42C0}, "MOVE.W  CCR,D0", 1},
      {0x1000, 1, {0x4E7A, 0x0801}, "MOVEC.L VBR,D0", 2},
      {0x1000, 1, {0x4E7A, 0x0002}, "****", 1},  // CACR is excluded
      {0x1000, 1, {0x4E7A, 0x0801}, "MOVEC.L VBR,D0", 2},
      {0x1000, 0, {0x3030, 0x3004}, "MOVE.W  $04(A0,D3 .W),D0", 2},
      {0x1000, 0, {0x3030, 0xB8FE}, "MOVE.W  -$02(A0,A3 .L),D0", 2},
      {0x1000, 0, {0x203C, 0x1234, 0x5678}, "MOVE.L  #$12345678,D0", 3},
      {0x1000, 0, {0x203C, 0x1234, 0x9ABC}, "MOVE.L  #$12349ABC,D0", 3},
      {0x1000, 0, {0x217C, 0x1234, 0x5678, 0x0010}, "MOVE.L  #$12345678,$0010(A0)", 4},
      {0x1000, 0, {0x217C, 0x1234, 0x5678, 0x0020}, "MOVE.L  #$12345678,$0020(A0)", 4},
  };
  // The second round repeats the rows once the whole table has been rendered, so the first rows
  // are also tried after the later ones.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      uint16_t length = 99;
      int16_t result;
      EXPECT_EQ(render(c, &length, &result), c.text);
      EXPECT_EQ(length, c.length);
      // Building a std::string compares the characters; comparing the two pointers would not. The
      // bool becomes 1 for a rendered row and 0 for stars.
      EXPECT_EQ(result, std::string(c.text) != "****");
    }
  }
}

// This failure differs from an unknown instruction: the text keeps its old value and the length
// becomes 0, instead of stars and length 1.
TEST(Disassembler, UnknownProcessorLeavesTextAndPrintsFault) {
  std::string text = "unchanged";
  uint16_t length = 7;
  // $4E71 is NOP, a valid 68000 instruction, so only the processor number 5 can cause the failure.
  const uint16_t words[5] = {0x4E71};
  testing::internal::CaptureStderr();
  EXPECT_EQ(disassemble(0, words, text, length, 5), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SYSTEM ERROR. Such CPU is Not Supported. \n");
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(length, 0);
}

// Lives at namespace scope because name_at receives nothing but an address; tests change the names
// by editing this map.
std::map<uint32_t, std::string> symbols;
// Gives an empty string for an address without a symbol. It uses find because operator[] would add
// an entry for each address looked up.
std::string name_at(uint32_t address) {
  auto it = symbols.find(address);
  return it == symbols.end() ? std::string() : it->second;
}

class DisassemblerSymbols : public testing::Test {
 protected:
  void SetUp() override {
    // Assigning the whole map also drops entries that an earlier test added.
    symbols = {{0x1000, "dx"}, {0x1010, "n"}, {0x2000, "MAIN.loop_xmod"}};
    asm_symbol_hooks.name_at = name_at;
  }
  // The hook is global, so leaving it set would turn $001000 into dx in tests that expect the
  // number.
  void TearDown() override { asm_symbol_hooks.name_at = nullptr; }
};

TEST_F(DisassemblerSymbols, AddressesShowAsNamesUntouchedByPlaceholders) {
  // LEA at $1000 reaches $1002 + $000E = $1010, hence n(PC). A name replaces the whole absolute
  // operand, size suffix included: MOVE.L shows dx where the plain table shows $001000.L. The BRA
  // target $1012 lies just past n and stays a number, because only exact addresses match.
  const Case cases[] = {
      {0x1000, 0, {0x66FE}, "BNE.S   dx", 1},
      {0x1000, 0, {0x4EF9, 0x0000, 0x1000}, "JMP     dx", 3},
      {0x1000, 0, {0x41FA, 0x000E}, "LEA.L   n(PC),A0", 2},
      {0x1000, 0, {0x4EB8, 0x2000}, "JSR     MAIN.loop_xmod", 2},
      {0x1000, 0, {0x23F9, 0x0000, 0x1000, 0x0000, 0x2000}, "MOVE.L  dx,MAIN.loop_xmod", 5},
      {0x1000, 0, {0x6000, 0x0010}, "BRA.L   $001012", 2},  // no symbol there
  };
  for (const Case& c : cases) {
    uint16_t length;
    int16_t result;
    // Capturing per row ties stray error output to the instruction that caused it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(render(c, &length, &result), c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
}

// Guards against a name, or the lack of one, being frozen into a kept render: the same words at
// the same address are rendered before the symbol exists, while it exists and after it is erased.
TEST_F(DisassemblerSymbols, ASymbolDefinedLaterShowsInTheSameWords) {
  const Case plain{0x1100, 0, {0x66FE}, "BNE.S   $001100", 1};
  const Case named{0x1100, 0, {0x66FE}, "BNE.S   later", 1};
  uint16_t length;
  int16_t result;
  EXPECT_EQ(render(plain, &length, &result), plain.text);
  symbols[0x1100] = "later";
  EXPECT_EQ(render(named, &length, &result), named.text);
  symbols.erase(0x1100);
  EXPECT_EQ(render(plain, &length, &result), plain.text);
}

TEST(ExtendedFormat, FlagsAndSizes) {
  struct F {
    // The h modifier takes a byte, no modifier a word and l a long. The $ flag adds the radix
    // prefix, which is @ for octal, so 8 prints as @10. With @, a zero goes before a leading
    // letter: $A5 gives $0A5, but $1234 is unchanged.
    const char* format;
    // Passed as 32 bits and narrowed by the conversion. $FFFC under "% $04X" is the signed word -4
    // and prints -$0004; $FFFF is -1 under %d but 65535 under %u.
    uint32_t value;
    const char* text;
  } cases[] = {
      {"% $02hX", 0xFE, "-$02"},
      {"% $02hX", 0x7F, "$7F"},
      {"% $04X", 0x0004, "$0004"},
      {"% $04X", 0xFFFC, "-$0004"},
      {"#%$08lX", 0x12345678, "#$12345678"},
      {"%$06lX{.W}", 0x001234, "$001234{.W}"},
      {"%+$02hX", 0x05, "+$05"},
      {"%$o", 8, "@10"},
      {"%@$02hX", 0xA5, "$0A5"},
      {"%@$04X", 0x1234, "$1234"},
      {"#%d", 15, "#15"},
      {"%1d", 3, "3"},
      {"%u", 0xFFFF, "65535"},
      {"%d", 0xFFFF, "-1"},
      {"%5X", 0xAB, "   AB"},              // width: blanks
      {"%08lX", 0xABC, "00000ABC"},        // width: zeros
      {"%5d", 0xFFFF, "   -1"},            // the sign inside the blanks
      {"%05d", 0xFFFF, "-0001"},           // and before the zeros
      {"%-6d|", 42, "42    |"},            // printf's own flags
      {"%#x", 255, "0xff"},                //
      {"%.3d", 7, "007"},                  // a precision
      {"%+d", 5, "+5"},                    // a sign on a decimal
      {"% d", 5, " 5"},                    //
      {"%$lx %@hX", 0xA1B2, "$a1b2 0B2"},  // two conversions
  };
  // One value feeds every conversion in a format: $A1B2 prints in full for %$lx, then as its low
  // byte, 0B2, for %@hX.
  for (const F& c : cases) EXPECT_EQ(format_extended(c.format, c.value), c.text) << c.format;
}

// A tab always yields at least one blank. MOVE.W ends at column 6 and gets two, MOVEM.L gets one,
// and the eight characters of MOVEMX.L already fill a column, so eight blanks follow.
TEST(Disassembler, TabsExpandToColumnsOfEight) {
  EXPECT_EQ(expand_tabs("NOP"), "NOP");
  EXPECT_EQ(expand_tabs("MOVE.W\tD0"), "MOVE.W  D0");
  EXPECT_EQ(expand_tabs("MOVEM.L\tD0"), "MOVEM.L D0");
  EXPECT_EQ(expand_tabs("MOVEMX.L\tD0"), "MOVEMX.L        D0");
}

}  // namespace
