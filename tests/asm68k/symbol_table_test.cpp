// The engines connected to the debugger's symbol table.
#include <gtest/gtest.h>

#include <string>

#include "asm68k/asm_symbols.h"
#include "asm68k/assembler.h"
#include "asm68k/disassembler.h"
#include "symbols/symbol_entry.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"

namespace {

// Connects the assembler and disassembler to the real symbol table, then checks that a label
// defined by one is found by the other, and that defining it again fails.
TEST(AsmSymbolTable, LabelsGoIntoTheTableAndNamesComeOut) {
  connect_asm_symbol_table();
  ASSERT_NE(insert_symbol(program_symbol_template(0x1000), "START"), nullptr);
  uint16_t code[5], length;
  bool produced;
  std::string error;
  ASSERT_EQ(assemble(0x1010, "again: BRA START", code, length, produced, error, 0), 1) << error;
  // The displacement is $1000 - $1012 = -$12, which is $EE as a byte.
  EXPECT_EQ(code[0], 0x60EE);
  uint32_t value = 0;
  ASSERT_EQ(symbol_value("again", &value), 1);
  EXPECT_EQ(value, 0x1010u);
  uint16_t other[5];
  EXPECT_EQ(assemble(0x1012, "again: NOP", other, length, produced, error, 0), 0);
  EXPECT_EQ(error, "ASM : Duplicate label.");

  std::string text;
  EXPECT_EQ(disassemble(0x1010, code, text, length, 0), 1);
  EXPECT_EQ(text, "BRA.S   START");
  const uint16_t jump[5] = {0x4EF8, 0x1010};
  disassemble(0x2000, jump, text, length, 0);
  EXPECT_EQ(text, "JMP     again");
  // The hooks are global, so they are cleared to keep this table from later tests.
  asm_symbol_hooks = AsmSymbolHooks{nullptr, nullptr, nullptr};
}

}  // namespace
