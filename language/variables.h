// The variables of the command language: 12 banks of 16 number variables
// (signed 32 bits) and 16 string variables (at most 79 characters). Banks 0
// to 10 belong to the source levels (0 the keyboard, then one per running
// batch file or macro); bank 11 is the global bank. Everything starts zero
// or empty, and a bank is never cleared: a later batch file at the same
// level sees what an earlier one left there.
//
// References in text: @n and @@n (number variable n of the current level's
// bank, of the global bank), !n and !!n (string variables), n a decimal 0 to
// 15 written directly behind the marks. The read-only values #STS (status
// of the last file command) and #ICEERR (1 when the last target command
// showed an "EMU : " error) are read here too.
//
// Nothing here prints. Functions that take a reference text return 1, or 0
// when the text names no variable (or the value does not fit); nothing is
// changed then.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int VARIABLE_BANKS = 12;
constexpr int16_t GLOBAL_BANK = 11;
constexpr int VARIABLES_PER_BANK = 16;
constexpr size_t STRING_VARIABLE_MAX = 79;  // 80 bytes with the terminator

struct VariableBank {
  std::array<int32_t, VARIABLES_PER_BANK> number{};
  std::array<std::string, VARIABLES_PER_BANK> text;  // each at most STRING_VARIABLE_MAX characters
};
extern std::array<VariableBank, VARIABLE_BANKS> variable_banks;

enum VariableKind : int16_t { VARIABLE_NUMBER = 1, VARIABLE_STRING = 2 };

// One variable: its kind, bank and number.
struct VariableRef {
  int16_t kind = VARIABLE_NUMBER;
  int16_t bank = 0;
  int index = 0;
};

// The bank of the level being run (its source level).
int16_t current_variable_bank();

// Parses a whole reference text "@n", "@@n", "!n" or "!!n" (n 0 to 15).
// `length`, when given, receives how many characters the reference took and
// the text may go on behind it (as in "!1[3]"); without it the reference
// must be the whole text. Returns 1, or 0 for anything else.
int16_t parse_variable_ref(const char* text, VariableRef& ref, size_t* length = nullptr);

// By bank and number (bank 0 to 11, number 0 to 15; out of range reads 0 or
// "" and writes nothing).
int32_t number_variable(int16_t bank, int index);
void set_number_variable(int16_t bank, int index, int32_t value);
const std::string& string_variable(int16_t bank, int index);
// 0 and nothing changed when the text is longer than 79 characters.
int16_t set_string_variable(int16_t bank, int index, const std::string& text);

// By reference text, for commands that read or store variables:
// - the text of a variable: a string variable's text, or a number variable
//   written as 8 hexadecimal digits and "H" ("%08lXH");
int16_t read_variable_text(const char* reference, std::string& text);
// - stores a text: a string variable takes it (0 when longer than 79
//   characters); a number variable takes it read as a number
//   (number_from_text; 0 when it cannot be read);
int16_t write_variable_text(const char* reference, const std::string& text);
// - the value of a variable: a number variable's value, or a string
//   variable's text read as a number;
int16_t read_variable_number(const char* reference, int32_t& value);
// - stores a value: a number variable takes it, a string variable takes it
//   written as "%08lXH".
int16_t write_variable_number(const char* reference, int32_t value);

// A text read as a number the way the command language reads the texts of
// string variables: a trailing backslash and "n" is dropped; then a leading
// "$" or a trailing "H" (or "h") means hexadecimal digits, anything else
// must be decimal digits only. An empty text is 0. Accumulates in 32 bits.
// Returns 0 for any other character.
int16_t number_from_text(const std::string& text, int32_t& value);
// "%08lXH" of a value: the form of a number where a text is needed.
std::string number_as_text(int32_t value);

// #STS: the status value of the file commands, 0 for success and -1 for
// failure (-1 at the end of file for EOF). The file commands set it.
int16_t status_value();
void set_status_value(int16_t value);
// #ICEERR: 1 when the last target command printed an emulator error.
int16_t iceerr_value();

// Empties every bank (tests).
void reset_variables();
