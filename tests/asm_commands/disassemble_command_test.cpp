// DISASSEMBLE: the line layout, count and range mode, the remembered
// position, argument errors, short reads, the symbol column and the
// source-line hook.
#include <algorithm>
#include <string>
#include <vector>

#include "asm_command_fixture.h"

namespace {

std::string line(const char* address, const char* words, const std::string& label, const char* text) {
  return std::string(address) + " " + words + " " + label + " " + text + "\n";
}

}  // namespace

TEST_F(AsmCommandTest, DisassembleLineLayout) {
  poke_words(0x1000, {0x303C, 0x1234, 0x48E7, 0xE002, 0x66FE});
  EXPECT_EQ(output_of("DI 1000 +3"),
            line("SP:001000", "303C1234            ", NO_LABEL, "MOVE.W  #$1234,D0") +
                line("SP:001004", "48E7E002            ", NO_LABEL, "MOVEM.L D0/D1/D2/A6,-(A7)") +
                line("SP:001008", "66FE                ", NO_LABEL, "BNE.S   $001008"));
}

TEST_F(AsmCommandTest, DisassembleFreshStartListsTenFromZero) {
  // Zeroed memory reads as ORI.B #$00,D0, two words each.
  std::string out = output_of("DISASSEMBLE");
  std::string expected;
  for (uint32_t a = 0; a < 40; a += 4) {
    char address[16];
    std::snprintf(address, sizeof address, "SP:%06X", a);
    expected += line(address, "00000000            ", NO_LABEL, "ORI.B   #$00,D0");
  }
  EXPECT_EQ(out, expected);
  // ...and the next one goes on behind them.
  EXPECT_EQ(output_of("DI , +1"), line("SP:000028", "00000000            ", NO_LABEL, "ORI.B   #$00,D0"));
  // Counts are decimal: twelve lines, not eighteen.
  out = output_of("DI 0 +12");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 12);
}

TEST_F(AsmCommandTest, DisassembleRemembersPositionAndSpace) {
  poke_words(0x2000, {0x4E71, 0x4E71, 0x4E75});
  output_of("DI UP:2000 +2");
  EXPECT_EQ(disassemble_position.address, 0x2004u);
  EXPECT_EQ(disassemble_position.space, SPACE_UP);
  // UP and SP reach the same emulation memory here (the map covers all spaces).
  EXPECT_EQ(output_of("DI , +1"), line("UP:002004", "4E75                ", NO_LABEL, "RTS"));
  // A range remembers the address after its last instruction.
  output_of("DI 2000 2003");
  EXPECT_EQ(disassemble_position.address, 0x2004u);
  EXPECT_EQ(disassemble_position.space, SPACE_SP);
}

TEST_F(AsmCommandTest, DisassembleRangeShowsCutInstructionWithItsWordsOnly) {
  // 1000 NOP, 1002 MOVE.W #$1234,D0, 1006 MOVE.L #$12345678,D1 (three words).
  poke_words(0x1000, {0x4E71, 0x303C, 0x1234, 0x223C, 0x1234, 0x5678});
  EXPECT_EQ(output_of("DI 1000 1007"),
            line("SP:001000", "4E71                ", NO_LABEL, "NOP") +
                line("SP:001002", "303C1234            ", NO_LABEL, "MOVE.W  #$1234,D0") +
                "SP:001006 223C\n");
  EXPECT_EQ(disassemble_position.address, 0x100Cu);
  // The end word is included: 1000 to 1000 shows the NOP.
  EXPECT_EQ(output_of("DI 1000 1000"), line("SP:001000", "4E71                ", NO_LABEL, "NOP"));
}

TEST_F(AsmCommandTest, DisassembleRangeOverSeveralChunks) {
  // 1200 NOPs (more than two 512-word chunks) and an RTS at the end.
  std::vector<uint16_t> code(1200, 0x4E71);
  code.push_back(0x4E75);
  poke_words(0x4000, code);
  std::string out = output_of("DI 4000 4960");
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, 1201u);
  EXPECT_NE(out.find(line("SP:0043FE", "4E71                ", NO_LABEL, "NOP")), std::string::npos);
  const std::string last = line("SP:004960", "4E75                ", NO_LABEL, "RTS");
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

TEST_F(AsmCommandTest, DisassembleArgumentErrors) {
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"DI 1000 2000 3000", "EMU : Syntax error - Re-enter command.\n"},
      {"DI 2000 1000", "EMU : Parameter error. \"2000\" is greater than \"1000\" - Swap or revise.\n"},
      {"DI NOSUCH", "EMU : I can't find the symbol \"NOSUCH\" - Check spelling.\n"},
      {"DI 1000 +0", "EMU : No such parameter \"+0\" - Check syntax.\n"},
      {"DI 1000 +", "EMU : No such parameter \"+\" - Check syntax.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(output_of(c.command), c.message) << c.command;
  EXPECT_EQ(run("DI 1000 +0"), 0);
}

TEST_F(AsmCommandTest, DisassembleWordBeginningWithALetterIsASymbolName) {
  poke_words(0xFFF0, {0x4E71});
  EXPECT_EQ(output_of("DI FFF0 +1"), "EMU : I can't find the symbol \"FFF0\" - Check spelling.\n");
  EXPECT_EQ(output_of("DI 0 FFF0"), "EMU : I can't find the symbol \"FFF0\" - Check spelling.\n");
  EXPECT_EQ(output_of("DI 0FFF0 +1"), line("SP:00FFF0", "4E71                ", NO_LABEL, "NOP"));
  poke_words(0x3000, {0x4E75});
  define("FFF0", 0x3000);
  EXPECT_NE(output_of("DI FFF0 +1").find("SP:003000 4E75"), std::string::npos);
}

TEST_F(AsmCommandTest, DisassembleShortReadShowsWhatWasReadThenTheError) {
  // Emulation memory ends at FFFF; above it nothing is mapped.
  uint32_t failed = 0;
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0x10000, 0x10FFF, ATTR_NO, failed));
  poke_words(0xFFFC, {0x4E71, 0x303C});
  std::string out = output_of("DI 0FFFC +5");
  EXPECT_EQ(out, line("SP:00FFFC", "4E71                ", NO_LABEL, "NOP") +
                     "SP:00FFFE 303C\nEMU : Memory guarded access error at SP:010000.\n");
  EXPECT_EQ(run("DI 0FFFC +5"), 0);
  // Nothing readable at all: only the error.
  EXPECT_EQ(output_of("DI 10000"), "EMU : Memory guarded access error at SP:010000.\n");
}

TEST_F(AsmCommandTest, DisassembleSymbolColumnAndBranchTargets) {
  poke_words(0x1000, {0x66FE, 0x6000, 0xFFFC});
  define("LOOP", 0x1000);
  std::string label = "LOOP" + std::string(12, ' ');
  EXPECT_EQ(output_of("DI LOOP +2"), line("SP:001000", "66FE                ", label, "BNE.S   LOOP") +
                                         line("SP:001002", "6000FFFC            ", NO_LABEL, "BRA.L   LOOP"));
  // With symbol display off the column is empty and targets are numbers.
  set_symbol_display(false);
  EXPECT_EQ(output_of("DI 1000 +1"), "SP:001000 66FE                  BNE.S   $001000\n");
}

TEST_F(AsmCommandTest, DisassembleShowsSourceLinesThroughTheHook) {
  static std::vector<std::string> shown;
  static bool stop_after_first = false;
  shown.clear();
  disassemble_hooks.source_line = [](const char* symbol) -> int16_t {
    shown.push_back(symbol);
    put_text("source\n");
    return stop_after_first ? 0 : 1;
  };
  poke_words(0x1000, {0x4E71, 0x4E71, 0x4E75});
  define("main.#12", 0x1002);
  std::string out = output_of("DI 1000 1004");
  EXPECT_EQ(shown, std::vector<std::string>{"main.#12"});
  EXPECT_EQ(out.find("SP:001000"), 0u);
  EXPECT_LT(out.find("source\n"), out.find("SP:001002")) << out;

  // A stop from the source display ends the command quietly with failure.
  stop_after_first = true;
  screen.clear();
  EXPECT_EQ(run("DI 1000 1004"), 0);
  EXPECT_EQ(screen, line("SP:001000", "4E71                ", NO_LABEL, "NOP") + "source\n");
}

TEST_F(AsmCommandTest, DisassembleUnknownWordShowsStars) {
  poke_words(0x1000, {0x4AFB, 0xFFFF});
  EXPECT_EQ(output_of("DI 1000 +1"), line("SP:001000", "4AFB                ", NO_LABEL, "****"));
}

TEST_F(AsmCommandTest, Disassemble68010FormsAreStarsOn68000) {
  poke_words(0x1000, {0x4E7A, 0x0801});  // MOVEC VBR,D0
  EXPECT_EQ(output_of("DI 1000 +1"), line("SP:001000", "4E7A                ", NO_LABEL, "****"));
}

TEST_F(AsmCommand68010Test, Disassemble68010FormsOn68010) {
  poke_words(0x1000, {0x4E7A, 0x0801});
  EXPECT_EQ(output_of("DI 1000 +1"), line("SP:001000", "4E7A0801            ", NO_LABEL, "MOVEC.L VBR,D0"));
}
