// The readers of the three record formats. Each turns one text line into an
// ObjectRecord and never fails: a line that does not have the shape of its
// format becomes RECORD_IGNORED, a well-formed line with a wrong checksum
// becomes RECORD_BAD_CHECKSUM, a DUMP line of more bytes than a record holds
// RECORD_ILLEGAL, and deciding what each means is left to store_record
// (transfer_buffer.h).
//
// A trailing line end ("\n", "\r\n" or "\r") is allowed on every line. All
// hexadecimal fields are read in either case.
#pragma once
#include <cstdint>

#include "objfiles/object_record.h"

// The Intel addressing state of one file, cleared by an 01 record. Each
// LOAD and VERIFY starts with a fresh one, so a file that stopped halfway
// cannot spoil the next one.
//   02 (extended segment)  later data records are segmented (LOAD refuses them)
//   04 (extended linear)   later data records lie at upper + their 16-bit field
// Of the two, the later record decides.
struct IntelSegmentState {
  bool segmented = false;
  uint16_t segment = 0;
  uint32_t upper = 0;  // the 04 record's 16 bits, shifted into place
  // An 02, 03, 04 or 05 record was seen: the 16-bit field of the end record
  // is then no start address (03 and 05 give it in full).
  bool extended = false;
};

void parse_motorola_record(const char* line, ObjectRecord& record);
void parse_intel_record(const char* line, ObjectRecord& record, IntelSegmentState& state);
void parse_dump_record(const char* line, ObjectRecord& record);

// True when the line's first character starts a record of `format`: ":" for
// Intel, "S" for Motorola, a hexadecimal digit for DUMP.
bool starts_record(uint16_t format, const char* line);

// The parser of `format` (one of LoadFormat).
void parse_record(uint16_t format, const char* line, ObjectRecord& record, IntelSegmentState& state);
