// The qualifiers of LOAD, SAVE and VERIFY: /INTEL, /MOTOROLA, /DUMP and
// (LOAD only) /FAST, each with a one-letter minimum abbreviation. They stand
// before the file names; the last format named wins. A word in double quotes
// is a file name, never a qualifier (shell/file_names.h).
#pragma once
#include <cstdint>

#include "objfiles/object_record.h"

struct ObjectCommandOptions {
  uint16_t format = FORMAT_MOTOROLA;
  bool fast = false;
  int16_t first_argument = 1;  // index of the first word after the qualifiers
  int16_t unknown_at = 0;      // after a failure: the index of the unknown qualifier word
};

// Reads the qualifiers from words[1] on. Returns 1, or 0 with error -3
// formatted for the first word that is no qualifier of the command (named
// without its "/"); the handler reports it with report_qualifier_error.
int16_t read_format_qualifiers(int16_t count, char** words, bool allow_fast, ObjectCommandOptions& options);
