// The disassembler engine: turns up to five instruction words at a target
// address into one line of 68000/68010 assembly text by walking the
// instruction description tables. It never reads target memory itself.
#pragma once
#include <cstdint>
#include <string>

constexpr int MAX_INSTRUCTION_WORDS = 5;
constexpr size_t MAX_ASM_TEXT = 127;  // mnemonic, operand and result texts

// Renders the instruction whose first word is words[0] at `address`.
// Returns 1 when the words form a known instruction; 0 otherwise, with text
// "****" and length 1. An unknown processor id leaves the text untouched,
// sets the length to 0 and prints the processor fault. `processor` is 0 for
// the 68000 and 1 for the 68010.
int16_t disassemble(uint32_t address, const uint16_t words[MAX_INSTRUCTION_WORDS], std::string& text,
                    uint16_t& length, uint16_t processor);
// The same into a caller's buffer of MAX_ASM_TEXT + 1 characters, for
// callers that show many instructions (no string per instruction).
int16_t disassemble(uint32_t address, const uint16_t words[MAX_INSTRUCTION_WORDS],
                    char text[MAX_ASM_TEXT + 1], uint16_t& length, uint16_t processor);

// The disassembler keeps renders it may meet again (see disassembler.cpp);
// this empties them, for benchmarks that time a first listing.
void disassembler_forget_renders();

struct Row;
// The same with explicit row lists (null-terminated, at most 8) in place of a
// processor's: the engine behind disassemble(), open to other descriptions.
int16_t disassemble_with_lists(Row* const* lists, uint32_t address,
                               const uint16_t words[MAX_INSTRUCTION_WORDS], std::string& text,
                               uint16_t& length);

// Replaces each tab by blanks up to the next multiple of 8 columns.
std::string expand_tabs(const std::string& text);
