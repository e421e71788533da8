// Every instruction the disassembler renders must assemble back, at the same
// address, to the same words.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "asm68k/assembler.h"
#include "asm68k/disassembler.h"

namespace {

struct Sweep {
  int rendered = 0;
  int failed = 0;
  int ignored_bits = 0;  // round trips that differ only in bits the CPU ignores
  std::map<std::string, int> failures_by_mnemonic;
  std::string first_failures;
};

// Extension words for the sweep: brief index words with the bits the 68000
// ignores (8-10) clear, as the disassembler cannot show those bits.
Sweep sweep(uint16_t cpu, const uint16_t ext[4], uint32_t address) {
  Sweep s;
  for (uint32_t op = 0; op <= 0xFFFF; ++op) {
    uint16_t words[5] = {static_cast<uint16_t>(op), ext[0], ext[1], ext[2], ext[3]};
    std::string text;
    uint16_t length;
    if (!disassemble(address, words, text, length, cpu)) continue;
    ++s.rendered;
    uint16_t code[5];
    uint16_t n;
    bool produced;
    std::string error;
    bool same = assemble(address, text, code, n, produced, error, cpu) && produced && n == length;
    bool ignored = false;
    for (int i = 0; same && i < length; ++i) {
      if (code[i] == words[i]) continue;
      // A byte immediate sits in the low half of its extension word; the CPU
      // ignores the upper half and the text cannot show it, so the assembler
      // writes it as zero. Listed exception.
      same = (code[i] & 0xFF00) == 0 && (code[i] & 0xFF) == (words[i] & 0xFF) &&
             text.find("#$") != std::string::npos;
      // The register word of MOVES has eleven reserved bits that the tables
      // do not look at; they assemble as zero. Listed exception.
      if (!same && i == 1 && text.compare(0, 5, "MOVES") == 0) same = code[i] == (words[i] & 0xF800);
      ignored = same;
    }
    if (same) {
      s.ignored_bits += ignored;
      continue;
    }
    ++s.failed;
    std::string mnemonic = text.substr(0, text.find(' '));
    if (s.failures_by_mnemonic[mnemonic]++ < 2) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%04X %04X %04X: \"%s\" -> %s %04X %04X (%u words)\n", words[0],
                    words[1], words[2], text.c_str(), error.c_str(), code[0], code[1], n);
      s.first_failures += buf;
    }
  }
  return s;
}

TEST(RoundTrip, EveryRenderedInstructionAssemblesBack) {
  const uint16_t fixed[4] = {0x1004, 0x2006, 0x300A, 0x0012};
  const uint16_t other[4] = {0xA8FE, 0x0080, 0xF0F0, 0x7FFF};
  for (uint16_t cpu = 0; cpu <= 1; ++cpu) {
    for (const uint16_t* ext : {fixed, other}) {
      // No word pattern may run into a table fault in either engine.
      testing::internal::CaptureStderr();
      Sweep s = sweep(cpu, ext, 0x4000);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_GT(s.rendered, 40000);
      EXPECT_EQ(s.failed, 0) << "cpu " << cpu << "\n" << s.first_failures;
    }
  }
}

}  // namespace

namespace {

// Lines made of random operand pieces: whatever assembles must disassemble to
// a text that assembles to the very same words.
TEST(RoundTrip, AssembledLinesSurviveDisassemblyAndReassembly) {
  const char* mnemonics[] = {"MOVE",  "MOVE.B", "MOVE.L", "ADD.W", "SUB.L", "CMP.B", "AND",     "OR.L",
                             "EOR.W", "ADDQ.L", "SUBQ",   "LEA",   "PEA",   "JMP",   "MOVEA.L", "MOVEM.L",
                             "BTST",  "BSET",   "CLR.W",  "TST.L", "NEG",   "LSL.W", "ROXR.B",  "MULS",
                             "DIVU",  "CHK",    "EXG",    "BRA",   "BEQ",   "DBF",   "ADDI.W",  "CMPI.L"};
  const char* operands[] = {
      "D0",          "D7",           "A1", "SP",     "(A2)", "(A3)+",    "-(A4)",         "$10(A5)",
      "-2(A6,D1.W)", "$7F(A0,A2.L)", "#1", "#8",     "#$FF", "#-1",      "#$12345678",    "$1234",
      "$12345",      "$FF8000",      "*",  "*+$100", "*-4",  "$400(PC)", "$3FE(PC,D0.L)", "D0-D3/A5",
      "USP",         "SR",           "CCR"};
  uint32_t state = 12345;
  auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  int assembled = 0;
  for (int k = 0; k < 20000; ++k) {
    std::string line = mnemonics[next(sizeof mnemonics / sizeof *mnemonics)];
    int count = static_cast<int>(next(3));
    for (int i = 0; i < count; ++i) {
      line += i ? "," : " ";
      line += operands[next(sizeof operands / sizeof *operands)];
    }
    uint16_t code[5], again[5], length, length2;
    bool produced;
    std::string error, text;
    const uint32_t address = 0x2000;
    if (!assemble(address, line, code, length, produced, error, 0) || !produced) continue;
    ++assembled;
    uint16_t shown;
    ASSERT_EQ(disassemble(address, code, text, shown, 0), 1) << line;
    EXPECT_EQ(shown, length) << line << " -> " << text;
    ASSERT_EQ(assemble(address, text, again, length2, produced, error, 0), 1) << line << " -> " << text;
    EXPECT_EQ(length2, length) << text;
    for (int i = 0; i < length && i < length2; ++i) EXPECT_EQ(again[i], code[i]) << line << " -> " << text;
  }
  EXPECT_GT(assembled, 1000);  // 1240 with this seed
}

}  // namespace
