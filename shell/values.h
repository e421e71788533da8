// Values and addresses of target commands: numbers with radix suffixes,
// symbol names, the MB/MW/ML/REG functions that read the target, grouping
// parentheses and "+"/"-" applied left to right; 24-bit addresses with an
// address space; and byte lists for memory writes.
//
// Every parser returns 1 on success and 0 on failure; a failure has formatted
// a numbered error (format_error) naming the offending word, which the
// command handler prints with report_error(0).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "shell/address.h"
#include "shell/tokenizer.h"

// Finds a symbol for an expression term (module name, "." and symbol name,
// wildcards and "&number" forms as the symbol table understands them).
// Returns 1 with the symbol's address and address space, 0 when there is no
// such symbol. The symbol table is attached here at start-up; while this is
// null every name is unknown.
using ValueSymbolLookup = int16_t (*)(const char* name, uint32_t& address, uint8_t& space);
extern ValueSymbolLookup value_symbol_lookup;

constexpr int DATA_LIST_BYTES = 32;
using DataListBuffer = std::array<uint8_t, DATA_LIST_BYTES>;

// A whole expression; `space` is changed only by symbol terms.
int16_t evaluate_expression(const char* word, uint32_t& result, uint8_t& space, int radix);
// One numeric term (digits and an optional radix suffix H, O, Q, T or Y).
int16_t parse_number(const char* term, uint32_t& result, int radix);
int16_t parse_decimal(const char* word, uint32_t& result);    // radix 10: counts and sizes
int16_t parse_word(const char* word, uint16_t& result);       // radix 16, low 16 bits
int16_t parse_long(const char* word, uint32_t& result);       // radix 16
int16_t parse_address24(const char* word, uint32_t& result);  // radix 16, top byte cleared
// An address with an optional space prefix ("SP:1000"); the space is the
// prefix's code, a symbol's space, or 0.
int16_t parse_address(const char* word, uint32_t& address, uint8_t& space);
// parse_address, then the space settled for a data or a program access.
int16_t parse_data_address(const char* word, uint32_t& address, uint8_t& space);
int16_t parse_program_address(const char* word, uint32_t& address, uint8_t& space);
// The settling on its own (a parsed code to the space of a data or program
// access).
uint8_t settle_data_space(uint8_t space);
uint8_t settle_program_space(uint8_t space);

// Numbers, expressions and quoted strings into units of 1, 2 or 4 bytes in
// host order, at most 32 bytes. `unit_count` is the number of units filled.
int16_t parse_data_list(int16_t word_count, const char* const* words, int unit_size, DataListBuffer& buffer,
                        int16_t& unit_count);

// Reads an answer line (read_input_line) and splits it into command words (at
// most 32). A trailing ",", ".", "/" or "^" is taken off the line and given
// as `final_mark`, else 0. Returns 0 when the user aborted, else 1.
int16_t read_parameter_line(CommandWords& words, char& final_mark);
// Where read_parameter_line takes its lines from (read_input_line; tests put
// a scripted reader here).
extern int16_t (*parameter_line_reader)(std::string& line);
