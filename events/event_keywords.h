// The attributes of an event: their codes, their keyword tables and the
// texts of their values in the prompts, the listing and the event file.
//
// Pure tables and text: nothing here prints, parses expressions or touches
// the board, so the event file reader can use it on its own.
#pragma once
#include <cstdint>
#include <string>

#include "shell/keywords.h"
#include "symbols/symbol_entry.h"

// Codes of the event attributes (see SymbolEntry).
enum EventStatus : uint8_t {
  STATUS_ANY = 0,
  STATUS_MEMORY = 3,  // M: any memory access
  STATUS_READ = 4,    // MR
  STATUS_WRITE = 5,   // MW
  STATUS_CPU = 9,     // IA: CPU-space cycle (function code 7)
};
enum EventSize : uint8_t { SIZE_ANY = 0, SIZE_BYTE = 1, SIZE_WORD = 2 };
enum EventExternal : uint8_t {
  EXTERNAL_OFF = 0,
  EXTERNAL_HI = 1,
  EXTERNAL_LO = 2,
  EXTERNAL_PE = 3,
  EXTERNAL_NE = 4
};
// Sequence steps: 1-4 are #1-#4, 11-14 are $1-$4.
constexpr uint8_t SEQUENCE_HASH = 1;
constexpr uint8_t SEQUENCE_DOLLAR = 11;
constexpr uint8_t SEQUENCE_STEPS = 4;
// Start and end of the history and performance attributes.
constexpr uint8_t USE_START = 1;
constexpr uint8_t USE_END = 2;
// A coverage unit asked for (an event file's C flag) but not tied yet.
constexpr uint8_t COVERAGE_REQUESTED = 254;
// Every address digit is "X": the default address (any address).
constexpr uint8_t ALL_DONT_CARE = 0x3F;

// The fields EVENT can assign, as its field keyword table numbers them.
enum EventField : int16_t {
  FIELD_NONE = -1,
  FIELD_ADDRESS = 0,
  FIELD_STATUS,
  FIELD_DATA,
  FIELD_COUNT,
  FIELD_EXTERNAL,
  FIELD_SEQUENTIAL,
  FIELD_FADDRESS,
  FIELD_SIZE,
  FIELD_LIMIT,
};
// Bit of a field in a mask of given fields.
constexpr uint16_t field_bit(EventField f) { return static_cast<uint16_t>(1u << f); }

// Keyword tables (end entry id -1).
extern const KeywordEntry event_field_keywords[];
extern const KeywordEntry function_code_keywords[];
extern const KeywordEntry status_keywords[];
extern const KeywordEntry size_keywords[];
extern const KeywordEntry external_keywords[];
extern const KeywordEntry sequential_keywords[];
extern const KeywordEntry on_off_keywords[];  // ON 1, OFF 0

// The first name of `table` whose id is `value` (the value's text), or
// "??" when the table has none.
const char* keyword_text(const KeywordEntry* table, int16_t value);
const char* function_code_text(uint8_t code);  // "--", "SP", ..., "S ", "D "
const char* status_text(uint8_t code);         // "--", "M ", "MR", "MW", "IA"
const char* size_text(uint8_t code);           // "----", "BYTE", "WORD"
const char* external_text(uint8_t code);       // "--", "HI", "LO", "PE", "NE"
const char* sequential_text(uint8_t code);     // "--", "#1" .. "#4", "$1" .. "$4"

// A masked address word: it begins with a digit, holds an "X" (either
// case) and none of "+", "-", "(".
bool is_masked_address_word(const char* word);
// The masked form of one word ("12X4", at most six digits, each "X" a
// don't-care digit). Returns 1 with start and don't-care digits set; 0 when
// the word is not one (nothing formatted).
bool read_masked_address(const char* word, uint32_t& start, uint8_t& dont_care);
// "----" or an abbreviation of it: any data.
bool is_any_data_word(const char* word);
// A hexadecimal number of 1 to `max_digits` digits (either case) and nothing
// else.
bool read_hex(const char* text, size_t length, size_t max_digits, uint32_t& value);
// A keyword of `table` (without regard to case); false when none.
bool read_keyword(const char* word, const KeywordEntry* table, uint8_t& value);

// --- Texts ------------------------------------------------------------------

bool data_is_any(const SymbolEntry& e);
bool has_dont_care(const SymbolEntry& e);

// The start address in six hex digits with each don't-care digit an "X".
std::string masked_text(const SymbolEntry& e);
// The listing form: the start (masked text with don't-care digits).
std::string address_listing_text(const SymbolEntry& e);
// The prompt and event file form: masked text; "%06lX" when start = end;
// "%06lX,%06lX" for a range.
std::string address_range_text(const SymbolEntry& e);
// Data: "----" for any; the listing shows the low bound ("  %02X" for BYTE,
// else "%04X"); the prompt and file show both ("%02X,%02X" for BYTE bounds
// that fit a byte, else "%04X,%04X").
std::string data_listing_text(const SymbolEntry& e);
std::string data_high_listing_text(const SymbolEntry& e);
std::string data_range_text(const SymbolEntry& e);
// Pass count: "----" for 1, else "%04X".
std::string pass_count_text(const SymbolEntry& e);
// The H and P columns: "S" start, "E" end, "-".
char start_end_mark(uint8_t use);
