// Error reporting: the numbered target errors ("EMU : ..."), the host errors
// ("KEV : File open error.") and the free-form host messages.
//
// Code below the command handlers (parsers, target access, symbol lookups)
// only ever calls format_error(): it records the message and returns 0, and
// the handler decides with report_error() whether and when it is shown.
#pragma once
#include <cstdint>

// The numbered target errors, shown as "EMU : " and the message of the
// table in errors.cpp. One name per code; every file uses these names.
enum TargetError : int16_t {
  ERR_UNKNOWN_COMMAND = -2,  // name
  ERR_QUALIFIER = -3,        // name: the qualifier word without its "/"
  ERR_SYNTAX = -4,
  ERR_NO_PARAMETER = -5,  // name
  ERR_NO_SYMBOL = -6,     // name, or "*" for the form without one
  ERR_GREATER = -7,       // two names
  ERR_LESS = -8,          // two names
  ERR_NO_EVENT = -9,
  ERR_WILDCARD = -10,
  ERR_NOT_EVENT = -11,  // name
  ERR_SYMBOL_CHARACTER = -12,
  ERR_NOT_FUNCTION = -13,   // name
  ERR_BAD_PARAMETER = -14,  // name; the same text as -5
  ERR_NO_TARGET_POWER = -20,
  ERR_RUNNING = -21,
  ERR_EVENT_RANGE = -29,  // name
  ERR_EVENT_LIMIT = -30,
  ERR_EXTERNAL_BUSY = -31,
  ERR_DUPLICATE_ADDRESS = -32,  // name
  ERR_CHECKSUM = -33,
  ERR_EMULATION_EXCEEDED = -34,  // address
  ERR_TABLE_FULL = -35,
  ERR_INPUT = -36,
  ERR_ILLEGAL_RECORD = -37,
  ERR_ILLEGAL_ADDRESS = -38,
  ERR_DOWNLOAD = -39,
  ERR_TARGET_FAULT = -40,
  ERR_VERIFY = -50,  // address and space, as are -51 .. -53 and -57 .. -59
  ERR_TIMEOUT = -51,
  ERR_GUARDED = -52,
  ERR_ACCESS_FAILURE = -53,
  ERR_STACK = -55,
  ERR_PC = -56,
  ERR_NO_EMULATION = -57,
  ERR_ILLEGAL_ACCESS = -58,
  ERR_BUS = -59,
  ERR_NO_STUB_MEMORY = -60,
  ERR_NO_STUB = -61,
  ERR_STUB_PLACE = -62,
  ERR_ONBREAK_LIMIT = -63,
  ERR_NO_ONBREAK = -64,
  ERR_NOT_COVERAGE = -65,        // name, or "*" for the form without one
  ERR_COVERAGE_RANGE = -66,      // name
  ERR_COVERAGE_BUSY = -67,       // name
  ERR_COVERAGE_DONT_CARE = -68,  // name
  ERR_COVERAGE_FULL = -69,       // name
  ERR_NO_MEMORY = -70,
  ERR_INTERNAL = -71,  // no message of its own: the fatal system error text
  ERR_FILE_OPEN = -90,
  ERR_FILE_CLOSE = -91,
  ERR_FILE_WRITE = -92,
  ERR_FILE_READ = -93,
  ERR_EMPTY = -100,  // empties the error buffer
};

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

// Control-flow errors of batch files and macros, shown as "CTRL : %s error.\n".
// The expression evaluator of the command language returns 3 and 4 as well
// (a malformed expression, an over-long string); the command that evaluated
// the expression prints them.
enum ControlError : int16_t {
  CTRL_NEST = 2,
  CTRL_UNKNOWN_ITEM = 3,
  CTRL_NEST_OVERFLOW = 4,
  CTRL_LABEL_NOT_FOUND = 5,
  CTRL_LABEL_MAXIMUM = 6,
  CTRL_BATCH_READ = 7,  // "Batch file read error error."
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

// "CTRL : <text> error.\n" of a ControlError code; returns 0 when the user
// aborted while it was shown.
int16_t control_error(int16_t code);

// How many error messages (EMU, KEV and CTRL lines, and the aborted-level
// messages) were shown since start-up. An unattended script fails when it is
// not 0. note_failure_shown counts one from elsewhere.
uint32_t failures_shown();
void note_failure_shown();
void reset_failures_shown();  // tests

// The text of the pending error, and whether one is pending / was shown during
// the current target command (the latter is #ICEERR in expressions).
const char* error_text();
bool error_pending();
// The code of the pending error, 0 when none is pending (the gdb server
// answers with it).
int16_t pending_error_code();
bool error_shown();
void clear_error_shown();
