// The register displays (full, compact, raw) and the REGISTER command: set,
// refuse, reset from the vectors, and interactive editing in both
// directions, on a 68000 and on a 68010.
#include <string>

#include "memory_fixture.h"

namespace {

// Checks the register displays and the REGISTER command against exact text and against the values
// read back by reg(). Where a test needs a known state, reset_with_vectors provides it and clears
// the screen. The displays save the values they show and the compact one compares with them, so
// the order of the formatter calls is part of what is tested. Interactive tests queue one answer
// per prompt and match the whole dialogue. The 68010 class runs the same fixture on the other
// processor, which adds VBR, SFC and DFC.
const std::string COLUMNS = "        0        1        2        3        4        5        6        7\n";

std::string repeat(const std::string& text, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += text;
  return out;
}

class RegisterTest : public MemoryCommandTest {
 protected:
  // The odd starting value makes a failed read visible in the caller's comparison too, because
  // EXPECT_TRUE records the failure and still lets the function return.
  uint32_t reg(uint8_t id) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_TRUE(read_register(id, value));
    return value;
  }
  // Reset vectors in target memory and every register to its reset value.
  void reset_with_vectors(uint32_t ssp, uint32_t pc) {
    // Two longs go to the start of SP space: the stack pointer at 0 and the program counter at 4.
    // RESET reads them from there, so the write has to come first.
    uint32_t vectors[2] = {ssp, pc};
    ASSERT_EQ(write_memory(SPACE_SP, 0, 2, 4, vectors, true, false), 2u);
    // A failed ASSERT leaves only this helper, and the calling test carries on. The take() after
    // it drops what RESET printed, so the next take() sees only the following command.
    ASSERT_EQ(run("REGISTER RESET"), 1);
    take();
  }
};

class Register68010Test : public RegisterTest {
 protected:
  // SetUp asks for the model through this virtual call before it starts the board, so overriding
  // it is enough to get a 68010.
  int cpu_model() const override { return 68010; }
};

TEST_F(RegisterTest, ResetLoadsTheVectorsAndTheResetValues) {
  // D3, USP and SR get values that differ from their reset values, so the checks below cannot pass
  // unless RESET really writes them.
  ASSERT_TRUE(write_register(REG_D0 + 3, 5));
  ASSERT_TRUE(write_register(REG_USP, 0x777));
  ASSERT_TRUE(write_register(REG_SR, 0x001F));
  reset_with_vectors(0x8000, 0x1234);
  EXPECT_EQ(reg(REG_D0 + 3), 0u);
  EXPECT_EQ(reg(REG_SR), 0x2700u);
  EXPECT_EQ(reg(REG_S), 1u);
  EXPECT_EQ(reg(REG_I), 7u);
  EXPECT_EQ(reg(REG_PC), 0x1234u);
  EXPECT_EQ(reg(REG_SSP), 0x8000u);
  // With S set, A7 is the supervisor stack pointer, so it follows SSP and not the cleared USP.
  EXPECT_EQ(reg(REG_A7), 0x8000u);
  EXPECT_EQ(reg(REG_USP), 0u);
}

TEST_F(RegisterTest, ResetStopsWhenTheVectorsCannotBeRead) {
  map(SPACE_SP, 0x0, 0xFFF, ATTR_NO);
  ASSERT_TRUE(write_register(REG_PC, 0x4444));
  EXPECT_EQ(run("REGISTER RESET"), 0);
  // The address is 000004 and not 000000: the PC vector is the first one read, and its failure
  // ends the reset before PC changes.
  EXPECT_EQ(take(), "EMU : Memory guarded access error at SP:000004.\n");
  EXPECT_EQ(reg(REG_PC), 0x4444u);
  EXPECT_EQ(reg(REG_SR), 0x2700u) << "the entries before PC were written";
}

TEST_F(RegisterTest, FullDisplayUnderItsColumnHeader) {
  reset_with_vectors(0x8000, 0x1234);
  ASSERT_TRUE(write_register(REG_D0 + 7, 0xCAFEF00D));
  // The low byte 1F sets all five condition flags, so each letter of XNZVC appears; a clear flag
  // shows as a dash.
  ASSERT_TRUE(write_register(REG_SR, 0x271F));
  EXPECT_EQ(run("REGISTER"), 1);
  EXPECT_EQ(take(), COLUMNS + "D0-7" + repeat(" 00000000", 7) + " CAFEF00D\n" + "A0-7" +
                        repeat(" 00000000", 7) + " 00008000\n" +
                        "PC = 00001234    SSP = 00008000    USP = 00000000     SR = -S7XNZVC = 271F\n");
  // 8304 splits into 8000 for T, 0300 for mask 3 and 0004 for Z. S is clear, which shows as U.
  ASSERT_TRUE(write_register(REG_SR, 0x8304));  // trace, user mode, mask 3, Z
  std::string text;
  EXPECT_GT(format_registers(text), 0);
  EXPECT_NE(text.find("     SR = TU3--Z-- = 8304\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("VBR"), std::string::npos);
}

TEST_F(RegisterTest, CompactDisplayShowsOnlyWhatChanged) {
  reset_with_vectors(0x8000, 0x1234);
  std::string text;
  ASSERT_GT(format_registers(text), 0);
  const std::string unchanged =
      "D0-7" + repeat(" ........", 8) + "\nA0-7" + repeat(" ........", 8) +
      "\nPC = ........    SSP = ........    USP = ........     SR = -S7----- = ....\n";
  // The full display just above saved the current values, so nothing counts as changed. The flag
  // letters are spelled out even then; only the hex digits turn into dots.
  ASSERT_GT(format_registers_changed(text), 0);
  EXPECT_EQ(text, unchanged);
  ASSERT_GT(format_registers_changed(text), 0);
  EXPECT_EQ(text, unchanged);
  ASSERT_TRUE(write_register(REG_D0 + 1, 0x11));
  ASSERT_TRUE(write_register(REG_PC, 0x2000));
  // Setting the C flag alone changes SR from 2700 to 2701, so the whole SR value appears as
  // changed.
  ASSERT_TRUE(write_register(REG_C, 1));
  ASSERT_GT(format_registers_changed(text), 0);
  EXPECT_EQ(text, "D0-7 ........ 00000011" + repeat(" ........", 6) + "\nA0-7" + repeat(" ........", 8) +
                      "\nPC = 00002000    SSP = ........    USP = ........     SR = -S7----C = 2701\n");
  // The previous call saved what it showed, so the three changes are dots again, while the flag
  // text keeps its C.
  ASSERT_GT(format_registers_changed(text), 0);
  EXPECT_EQ(text, unchanged.substr(0, unchanged.find("-S7")) + "-S7----C = ....\n");
  // The full display saves what it shows as well.
  ASSERT_TRUE(write_register(REG_D0, 0x99));
  ASSERT_GT(format_registers(text), 0);
  ASSERT_GT(format_registers_changed(text), 0);
  // The first 14 characters are the row label and the D0 column. D0 is dotted although it was just
  // set to 99, because the full display in between saved it.
  EXPECT_EQ(text.substr(0, 14), "D0-7 ........ ");
}

TEST_F(Register68010Test, DisplaysCarryVbrSfcAndDfcOnA68010) {
  reset_with_vectors(0x8000, 0x1234);
  std::string text;
  ASSERT_GT(format_registers(text), 0);
  EXPECT_NE(text.find("2700\nVBR= 00000000    SFC = 00          DFC = 00\n"), std::string::npos) << text;
  ASSERT_GT(format_registers_changed(text), 0);
  EXPECT_NE(text.find("....\nVBR= ........    SFC = ..          DFC = ..\n"), std::string::npos) << text;
  // Only VBR and DFC are set, so SFC must stay dotted. The four dots before the line break in the
  // expected text show that SR did not change either.
  ASSERT_EQ(run("REGISTER VBR = 400"), 1);
  ASSERT_EQ(run("REGISTER DFC = 5"), 1);
  ASSERT_GT(format_registers_changed(text), 0);
  EXPECT_NE(text.find("....\nVBR= 00000400    SFC = ..          DFC = 05\n"), std::string::npos) << text;
  // The fifteen zeros are D0 to D7 and A0 to A6. Then come A7, PC, SSP, USP and SR, and on this
  // processor VBR, SFC and DFC, each as eight digits whatever the register's size.
  EXPECT_EQ(output_of("$$REGISTER"), repeat("00000000 ", 15) +
                                         "00008000 00001234 00008000 00000000 00002700 " +
                                         "00000400 00000000 00000005 \n");
}

TEST_F(RegisterTest, RawDisplayIsOneLineOfLongs) {
  reset_with_vectors(0x8000, 0x1234);
  // A0 is the ninth long, after the eight data registers, so a nonzero value there fixes the order
  // of the two groups.
  ASSERT_EQ(run("REGISTER A0 = 0ABCH"), 1);
  EXPECT_EQ(output_of("$$REGISTER"), repeat("00000000 ", 8) + "00000ABC " + repeat("00000000 ", 6) +
                                         "00008000 00001234 00008000 00000000 "
                                         "00002700 \n");
}

TEST_F(RegisterTest, SettingOneRegisterChecksNameValueAndWords) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"REGISTER S = 2", "EMU : No such parameter \"2\" - Check syntax.\n"},
      {"REGISTER S = 100", "EMU : No such parameter \"100\" - Check syntax.\n"},
      {"REGISTER I = 8", "EMU : No such parameter \"8\" - Check syntax.\n"},
      {"REGISTER VBR", "EMU : No such parameter \"VBR\" - Check syntax.\n"},
      {"REGISTER SFC = 1", "EMU : No such parameter \"SFC\" - Check syntax.\n"},
      {"REGISTER N", "EMU : No such parameter \"N\" - Check syntax.\n"},
      {"REGISTER D8 = 1", "EMU : No such parameter \"D8\" - Check syntax.\n"},
      {"REGISTER D0 = 1 2", "EMU : Syntax error - Re-enter command.\n"},
      {"REGISTER D0 1", "EMU : Syntax error - Re-enter command.\n"},
      {"REGISTER RESET NOW", "EMU : Syntax error - Re-enter command.\n"},
      {"REGISTER D0 = NOSUCH", "EMU : I can't find the symbol \"NOSUCH\" - Check spelling.\n"},
      // A value wider than its register is refused, not cut.
      {"REGISTER D0 = 123456789ABC", "EMU : No such parameter \"123456789ABC\" - Check syntax.\n"},
      {"REGISTER SR = 12704", "EMU : No such parameter \"12704\" - Check syntax.\n"},
      {"REGISTER SR = -1", "EMU : No such parameter \"-1\" - Check syntax.\n"},
      {"REGISTER CCR = 100", "EMU : No such parameter \"100\" - Check syntax.\n"},
      {"REGISTER SR = 'ABC'", "EMU : No such parameter \"'ABC'\" - Check syntax.\n"},
      {"REGISTER D0 = 'ABCDE'", "EMU : No such parameter \"'ABCDE'\" - Check syntax.\n"},
      {"REGISTER T = 2", "EMU : No such parameter \"2\" - Check syntax.\n"},
  };
  // Values without a suffix are hex, so CCR = 100 is 256 and too wide for eight bits. SR refuses
  // -1 although D1 accepts it below, and 'ABC' is refused because three characters do not fit in
  // 16 bits.
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.line), 0) << c.line;
    EXPECT_EQ(take(), c.message) << c.line;
  }
  struct Good {
    const char* line;
    uint8_t id;
    uint32_t value;
  } good[] = {
      {"REGISTER I = 7", REG_I, 7},
      {"REG I=3", REG_I, 3},
      {"REGISTER D5 = 12345678", REG_D0 + 5, 0x12345678},
      {"REGISTER SR = 2704", REG_SR, 0x2704},
      {"REGISTER CCR = 1F", REG_CCR, 0x1F},
      {"REGISTER D0 = 0FFFFFFFFH", REG_D0, 0xFFFFFFFF},
      {"REGISTER D1 = -1", REG_D0 + 1, 0xFFFFFFFF},  // a long takes the whole 32 bits
      {"REGISTER D2 = 'AB'", REG_D0 + 2, 0x41420000},
      {"REGISTER T = 0", REG_T, 0},
      {"REGISTER SS = 4000", REG_SSP, 0x4000},
      {"REGISTER US = 3000", REG_USP, 0x3000},
  };
  // The registers are not reset between cases, so each value is read back before the next line
  // runs. A short string is left-aligned: 'AB' in a long becomes 41420000.
  for (const Good& g : good) {
    // The take() here is evaluated only when the check fails, and then adds the command's own
    // error to the report.
    EXPECT_EQ(run(g.line), 1) << g.line << ": " << take();
    EXPECT_EQ(reg(g.id), g.value) << g.line;
  }
}

TEST_F(RegisterTest, InteractiveEditingWrapsRoundTheListBothWays) {
  reset_with_vectors(0x8000, 0x1234);
  // A refused line asks for the same register again. Unlike EXAMINE, one register takes a single
  // value per answer, so "1 2" is a syntax error and the 42 stays.
  scripted_answers = {"^", "", "42,", "1 2", "NOSUCH", "^", "."};
  EXPECT_EQ(run("REGISTER D0"), 1);
  EXPECT_EQ(take(),
            "D0  00000000 = ^\n"  // back from the first register to the last
            "USP 00000000 = \n"   // and on from the last to the first
            "D0  00000000 = 42,\n"
            "D0  00000042 = 1 2\n"
            "EMU : Syntax error - Re-enter command.\n"
            "D0  00000042 = NOSUCH\n"
            "EMU : I can't find the symbol \"NOSUCH\" - Check spelling.\n"
            "D0  00000042 = ^\n"
            "USP 00000000 = .\n");
  EXPECT_EQ(reg(REG_D0), 0x42u);
}

TEST_F(RegisterTest, InteractiveEditingShowsEachSizeAndSkipsThe68010Registers) {
  reset_with_vectors(0x8000, 0x1234);
  // The thirteen answers match thirteen prompts. The refused 2 costs one more for S, which is why
  // a 0 follows it; after C the list goes straight to PC on a 68000.
  scripted_answers = {"", "", "", "", "2", "0", "", "", "", "", "", "^", "/"};
  EXPECT_EQ(run("REGISTER A7"), 1);
  EXPECT_EQ(take(),
            "A7  00008000 = \n"
            "SR  2700 = \n"
            "CCR 00 = \n"
            "T   0 = \n"
            "S   1 = 2\n"
            "EMU : No such parameter \"2\" - Check syntax.\n"
            "S   1 = 0\n"
            "I   7 = \n"
            "X   0 = \n"
            "Z   0 = \n"
            "V   0 = \n"
            "C   0 = \n"
            "PC  00001234 = ^\n"
            "C   0 = /\n");
  EXPECT_EQ(reg(REG_S), 0u);
}

TEST_F(Register68010Test, InteractiveEditingVisitsVbrSfcAndDfc) {
  reset_with_vectors(0x8000, 0x1234);
  // An answer with a value moves on by itself, so 100 lands in VBR and 7 in SFC without an Enter
  // between them. The ^ at PC then goes back to DFC, not to C.
  scripted_answers = {"", "100", "7", "", "^", "."};
  EXPECT_EQ(run("REGISTER C"), 1);
  EXPECT_EQ(take(),
            "C   0 = \n"
            "VBR 00000000 = 100\n"
            "SFC 00 = 7\n"
            "DFC 00 = \n"
            "PC  00001234 = ^\n"
            "DFC 00 = .\n");
  EXPECT_EQ(reg(REG_VBR), 0x100u);
  EXPECT_EQ(reg(REG_SFC), 7u);
}

TEST_F(Register68010Test, FunctionCodeRegistersHoldThreeBits) {
  // 8 is the first value that needs a fourth bit. It is refused although the display gives the
  // register two hex digits.
  EXPECT_EQ(run("REGISTER SFC = 8"), 0);
  EXPECT_EQ(take(), "EMU : No such parameter \"8\" - Check syntax.\n");
  EXPECT_EQ(run("REGISTER DFC = 0FFH"), 0);
  EXPECT_EQ(take(), "EMU : No such parameter \"0FFH\" - Check syntax.\n");
  EXPECT_EQ(reg(REG_DFC), 0u) << "nothing was written";
  EXPECT_EQ(run("REGISTER DFC = 7"), 1);
  EXPECT_EQ(reg(REG_DFC), 7u);
  // Interactive editing checks the same way and asks again.
  scripted_answers = {"9", "5."};
  EXPECT_EQ(run("REGISTER SFC"), 1);
  EXPECT_EQ(take(), "SFC 00 = 9\nEMU : No such parameter \"9\" - Check syntax.\nSFC 00 = 5.\n");
  EXPECT_EQ(reg(REG_SFC), 5u);
}

}  // namespace
