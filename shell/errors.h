// Error reporting: the numbered target errors ("EMU : ..."), the host errors
// ("KEV : File open error.") and the free-form host messages.
//
// Code below the command handlers (parsers, target access, symbol lookups)
// only ever calls format_error(): it records the message and returns 0, and
// the handler decides with report_error() whether and when it is shown.
#pragma once
#include <cstdint>

// Host error kinds (index into the host error kind table; 1 is the tag "KEV").
enum HostErrorKind : int16_t {
  HERR_TAG = 1,
  HERR_COMMAND_PARAMETER = 2,
  HERR_COMMAND = 3,
  HERR_FILE_OPEN = 4,
  HERR_FILE_CLOSE = 5,
  HERR_FILE_READ = 6,
  HERR_FILE_WRITE = 7,
  HERR_NOT_ENOUGH_MEMORY = 8,
  HERR_HELP_NOT_FOUND = 9,
  HERR_MACRO_NOT_FOUND = 10,
  HERR_SIZE_OVER = 11,
};

// Formats the message of a target error code into the error buffer and marks
// it pending. Always returns 0 so callers can write `return format_error(...)`.
// The overload to use follows the code's arguments:
//   no argument            most codes
//   one name               -2 -3 -5 -6 -11 -13 -14 -29 -32 -65 .. -69
//   two names              -7 -8
//   address                -34
//   address and space      -50 .. -53, -57 .. -59
int16_t format_error(int16_t code);
int16_t format_error(int16_t code, const char* name);
int16_t format_error(int16_t code, const char* name1, const char* name2);
int16_t format_error_address(int16_t code, uint32_t address);
int16_t format_error_address(int16_t code, uint32_t address, uint16_t space);

// Prints "EMU : " and the pending message (formatting `code` first unless it
// is 0), sets the error-shown flag and returns 0.
int16_t report_error(int16_t code);
int16_t report_error(int16_t code, const char* name);
int16_t report_error(int16_t code, const char* name1, const char* name2);
int16_t report_error_address(int16_t code, uint32_t address);
int16_t report_error_address(int16_t code, uint32_t address, uint16_t space);

// "KEV : <kind> error.\n"; returns 0 when the user aborted while it was shown.
int16_t host_error(int16_t tag, int16_t kind);
// "KEV : <text1> <text2>\n"; returns 0 when the user aborted while it was shown.
int16_t host_message(const char* text1, const char* text2);

// The text of the pending error, and whether one is pending / was shown during
// the current target command (the latter is #ICEERR in expressions).
const char* error_text();
bool error_pending();
bool error_shown();
void clear_error_shown();
