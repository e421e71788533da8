// The qualifiers of LOAD, SAVE and VERIFY: /INTEL, /MOTOROLA, /DUMP and
// (LOAD only) /FAST, /CODE and /SYMBOLS, each with a one-letter minimum
// abbreviation. They stand before the file names; the last format named
// wins. /CODE and /SYMBOLS each name a part of the file to load; without
// either LOAD takes both. A word in double quotes is a file name, never a
// qualifier (shell/file_names.h).
#pragma once
#include <cstdint>

#include "objfiles/object_record.h"

// The parts of an object file LOAD takes.
enum LoadParts : uint8_t {
  LOAD_PART_CODE = 1,     // data and start address
  LOAD_PART_SYMBOLS = 2,  // symbols, module lines and line symbols
  LOAD_PART_ALL = 3,
};

struct ObjectCommandOptions {
  uint16_t format = FORMAT_MOTOROLA;
  bool fast = false;
  uint8_t parts = LOAD_PART_ALL;
  int16_t first_argument = 1;  // index of the first word after the qualifiers
  int16_t unknown_at = 0;      // after a failure: the index of the unknown qualifier word
};

// Reads the qualifiers from words[1] on. Returns 1, or 0 with error -3
// formatted for the first word that is no qualifier of the command (named
// without its "/"); the handler reports it with report_qualifier_error.
int16_t read_format_qualifiers(int16_t count, char** words, bool allow_fast, ObjectCommandOptions& options);
