// The error formatting of shell/errors.h for fuzz targets that link a parser
// without the shell: each format_error call is recorded instead of being
// turned into a message, and checked on the way. A call traps when its code
// is not one of the numbered target errors, or when the overload does not
// match the code's arguments as shell/errors.h lists them (a -5 without the
// word it names, an address error without its address), since either would
// show the user a message with a hole in it.
#pragma once
#include <cstdint>
#include <string>

struct ErrorRecord {
  int16_t code = 0;  // of the last error formatted since the record was cleared; 0: none
  int count = 0;     // errors formatted since then
  std::string names;
};
extern ErrorRecord error_record;

void clear_error_record();
