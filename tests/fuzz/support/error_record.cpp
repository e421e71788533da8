// format_error and its overloads, recording and checking each call.
#include "tests/fuzz/support/error_record.h"

#include "shell/errors.h"

// Holds only the last error's code and names, while count grows with each one, so a count above 1
// means several errors since the last clear.
ErrorRecord error_record;

namespace {

// What an overload passes besides the code; record() compares it with what shape_of expects for
// that code.
enum class Shape { none, name, two_names, address, address_space };

// The arguments of each code, as the table in shell/errors.h gives them;
// false for a number that is no target error.
bool shape_of(int16_t code, Shape& shape) {
  // A code missing from these cases makes record() trap, so a new error code needs a case here
  // before a fuzzed parser may format it.
  switch (code) {
    case ERR_UNKNOWN_COMMAND:
    case ERR_QUALIFIER:
    case ERR_NO_PARAMETER:
    case ERR_NO_SYMBOL:
    case ERR_NOT_EVENT:
    case ERR_NOT_FUNCTION:
    case ERR_BAD_PARAMETER:
    case ERR_EVENT_RANGE:
    case ERR_DUPLICATE_ADDRESS:
    case ERR_NOT_COVERAGE:
    case ERR_COVERAGE_RANGE:
    case ERR_COVERAGE_BUSY:
    case ERR_COVERAGE_DONT_CARE:
    case ERR_COVERAGE_FULL: shape = Shape::name; return true;
    case ERR_GREATER:
    case ERR_LESS: shape = Shape::two_names; return true;
    case ERR_EMULATION_EXCEEDED: shape = Shape::address; return true;
    case ERR_VERIFY:
    case ERR_TIMEOUT:
    case ERR_GUARDED:
    case ERR_ACCESS_FAILURE:
    case ERR_NO_EMULATION:
    case ERR_ILLEGAL_ACCESS:
    case ERR_BUS: shape = Shape::address_space; return true;
    case ERR_SYNTAX:
    case ERR_NO_EVENT:
    case ERR_WILDCARD:
    case ERR_SYMBOL_CHARACTER:
    case ERR_NO_TARGET_POWER:
    case ERR_RUNNING:
    case ERR_EVENT_LIMIT:
    case ERR_EXTERNAL_BUSY:
    case ERR_CHECKSUM:
    case ERR_TABLE_FULL:
    case ERR_INPUT:
    case ERR_ILLEGAL_RECORD:
    case ERR_ILLEGAL_ADDRESS:
    case ERR_DOWNLOAD:
    case ERR_TARGET_FAULT:
    case ERR_STACK:
    case ERR_PC:
    case ERR_NO_STUB_MEMORY:
    case ERR_NO_STUB:
    case ERR_STUB_PLACE:
    case ERR_ONBREAK_LIMIT:
    case ERR_NO_ONBREAK:
    case ERR_NO_MEMORY:
    case ERR_INTERNAL:
    case ERR_FILE_OPEN:
    case ERR_FILE_CLOSE:
    case ERR_FILE_WRITE:
    case ERR_FILE_READ: shape = Shape::none; return true;
    default: return false;
  }
}

// The overloads all end here, each giving its own shape. For example, ERR_GREATER passed with one
// name arrives as Shape::name where two_names is expected, and traps before anything is stored.
// The result is 0, which a parser can return as its own failure.
int16_t record(int16_t code, Shape given, const char* name1 = nullptr, const char* name2 = nullptr) {
  Shape expected = Shape::none;
  if (!shape_of(code, expected) || expected != given) __builtin_trap();
  // Only a null pointer traps here; an empty name passes.
  if ((given == Shape::name || given == Shape::two_names) && !name1) __builtin_trap();
  if (given == Shape::two_names && !name2) __builtin_trap();
  error_record.code = code;
  ++error_record.count;
  // Cleared first so that an error without names does not keep the previous ones. Two names are
  // joined by a space: "A" and "B" give "A B".
  error_record.names.clear();
  if (name1) error_record.names = name1;
  if (name2) (error_record.names += ' ') += name2;
  return 0;
}

}  // namespace

void clear_error_record() { error_record = ErrorRecord{}; }

int16_t format_error(int16_t code) { return record(code, Shape::none); }
int16_t format_error(int16_t code, const char* name) { return record(code, Shape::name, name); }
int16_t format_error(int16_t code, const char* name1, const char* name2) {
  return record(code, Shape::two_names, name1, name2);
}
// The address is not recorded, only checked for being the right kind of argument.
int16_t format_error_address(int16_t code, uint32_t) { return record(code, Shape::address); }
int16_t format_error_address(int16_t code, uint32_t, uint16_t) { return record(code, Shape::address_space); }
