// The value syntax of the event fields as EVENT and BREAK take them: the
// address forms (with space prefixes, ranges, +length and masked addresses),
// data ranges, pass counts and keyword values.
//
// Nothing here prints or touches the board: a value that does not read
// formats its numbered error and returns 0; the command reports it.
#pragma once
#include <cstdint>

#include "events/event_keywords.h"
#include "symbols/symbol_entry.h"

// --- Values -----------------------------------------------------------------

// The address value: one address word, or start and end, or start and
// "+length". Sets start, end and don't-care digits together; a space prefix
// (SP:1000) also sets the function code and marks FIELD_FADDRESS in
// `given`. A word that begins with a digit and holds "X" (and no "+", "-"
// or "(") is a masked address: at most six hexadecimal digits, each "X" a
// don't-care digit. Errors: -5 (a bad masked address or keyword), -7 (end
// below start), and those of the address parser.
int16_t parse_event_address(int16_t count, char* const* words, SymbolEntry& e, uint16_t& given);
// "----" (any data), one value (low = high) or two (low high; -7 when high
// is below low). Values are hexadecimal words.
int16_t parse_event_data(int16_t count, char* const* words, SymbolEntry& e);
// A pass count (decimal, 1 to 65535; 1 = every time).
int16_t parse_pass_count(const char* word, uint16_t& count);
// One keyword of `table` into `value`; -5 naming the word when none.
int16_t parse_keyword_value(const char* word, const KeywordEntry* table, uint8_t& value);

// One field's value from its words into `e` (and its bit, plus any field it
// sets as well, into `given`). The words are the values after the "=".
int16_t parse_field_value(EventField field, int16_t count, char* const* words, SymbolEntry& e,
                          uint16_t& given);
// Copies the fields marked in `given` from `from` into `to` (the address
// with its end and don't-care digits, the data bounds together).
void copy_given_fields(const SymbolEntry& from, uint16_t given, SymbolEntry& to);
