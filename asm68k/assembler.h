// The line assembler engine: one line of 68000/68010 assembly text at a
// target address becomes up to five instruction words. It walks the same
// instruction description tables as the disassembler, matching each syntax
// text as a pattern against the input.
#pragma once
#include <cstdint>
#include <string>

#include "asm68k/disassembler.h"

// Assembles `line` at `address`. Returns 1 on success: `code` holds the
// words, `length` their count and `produced` is false for a line that holds
// only a label, a comment or nothing. Returns 0 on failure with the "ASM : "
// message in `error_text`. A label at the start of the line is defined at
// `address` before the instruction is assembled (and stays defined when the
// instruction fails). `processor` is 0 for the 68000 and 1 for the 68010.
int16_t assemble(uint32_t address, const std::string& line, uint16_t code[MAX_INSTRUCTION_WORDS],
                 uint16_t& length, bool& produced, std::string& error_text, uint16_t processor);

struct Row;
// The same with explicit row lists (null-terminated, at most 8) in place of a
// processor's, in their order as given: the engine behind assemble().
// `processor` still selects the register keywords.
int16_t assemble_with_lists(Row* const* lists, uint32_t address, const std::string& line,
                            uint16_t code[MAX_INSTRUCTION_WORDS], uint16_t& length, bool& produced,
                            std::string& error_text, uint16_t processor);
