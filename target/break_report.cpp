// The break report and the instruction line shown after a stop and after
// each single step.
#include "target/break_report.h"

#include <array>

#include "asm68k/disassembler.h"
#include "shell/address.h"
#include "symbols/symbol_display.h"
#include "symbols/symbol_names.h"
#include "target/board.h"
#include "target/break_registers.h"
#include "target/run_engine.h"
#include "target/target_access.h"

namespace {

// The symbol column of a listing: the padded name, or blanks of the same
// width (empty with symbol display off).
std::string symbol_column(const char* name) { return format_symbol_column(name ? name : "", 1); }

struct CauseText {
  uint16_t bit;
  const char* text;
};

// The order in which the causes are named.
constexpr std::array<CauseText, 6> cause_texts{{
    {BREAK_GUARDED, "Memory Guarded Access "},
    {BREAK_WRITE_PROTECT, "Memory Write Protect "},
    {BREAK_STUB, "Stub "},
    {BREAK_TIMEOUT, "Memory Timeout "},
    {BREAK_DOUBLE_FAULT, "Double Bus Fault "},
    {BREAK_HISTORY, "History "},
}};

}  // namespace

std::string format_cause_line(uint16_t status, const std::string& name) {
  std::string line = "<";
  if (status & BREAK_EVENT) line += "Event \"" + name + "\" ";
  for (const CauseText& c : cause_texts)
    if (status & c.bit) line += c.text;
  line += "Break>\n";
  return line;
}

size_t format_instruction_line(std::string& text) {
  text.clear();
  if (known_break_status() & BREAK_DOUBLE_FAULT) {
    text = "**:******  " + symbol_column(nullptr) + " ****\n";
    return text.size();
  }
  uint32_t pc = 0;
  read_register(REG_PC, pc);
  pc &= 0xFFFFFF;
  format_address(text, pc, SPACE_P);
  text += "  ";

  std::array<uint16_t, MAX_INSTRUCTION_WORDS> words{};
  uint32_t got = read_memory(SPACE_P, pc, MAX_INSTRUCTION_WORDS, 2, words.data(), false);
  std::string instruction;
  uint16_t length = 0;
  disassemble(pc, words.data(), instruction, length, cpu_is_68010 ? 1 : 0);
  if (got >= length && length > 0) {
    text += symbol_column(symbol_name_at(pc)) + " " + instruction + "\n";
  } else {
    text += symbol_column(nullptr) + " ****\n";
  }
  return text.size();
}

size_t format_break_report(std::string& text) {
  text.clear();
  std::string registers;
  if (!format_register_display(registers, true)) return 0;
  std::string instruction;
  format_instruction_line(instruction);
  text = registers + instruction + format_cause_line(break_status(), event_name());
  return text.size();
}
