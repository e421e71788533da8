// The writers of the three record formats, as SAVE uses them: one call per
// record, each giving the text of at most one line (with its line feed).
#pragma once
#include <cstdint>
#include <string>

#include "objfiles/object_record.h"

// Longest name an S0 header carries: its byte count field holds at most
// 255 = 2 address bytes + the name + 1 checksum byte.
constexpr uint16_t HEADER_NAME_MAX = 252;

struct RecordWriter {
  uint16_t format = FORMAT_MOTOROLA;
  uint8_t width_code = 1;  // address_width_code of the saved range's end
  uint32_t entry = 0;      // kept from the start record for the end line
};

// Sets `line` to the text of the record in the writer's format and returns
// true, or returns false (and empties `line`) when the format writes no line
// for it:
//   header  S0 with address 0000 and the record's bytes (the file name)
//   data    S1/S2/S3, Intel 00 or a DUMP line
//   start   no line; the address is kept as the entry address
//   end     S9/S8/S7 or Intel 01 with the entry address; DUMP: none
bool format_record_line(RecordWriter& writer, const ObjectRecord& record, std::string& line);

// A header record carrying `name` (cut to HEADER_NAME_MAX characters).
ObjectRecord header_record(const char* name);
