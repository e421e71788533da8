// The writers of the three record formats, as SAVE uses them: one call per
// record, each giving the text of its lines (each with its line feed): one
// line, except where Intel records need their extended linear address and
// start address records.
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
  // Intel: the upper 16 bits (in place) of the last 04 line, and whether one
  // was written.
  uint32_t upper = 0;
  bool extended = false;
};

// Sets `line` to the text of the record in the writer's format and returns
// true, or returns false (and empties `line`) when the format writes no line
// for it:
//   header  S0 with address 0000 and the record's bytes (the file name)
//   data    S1/S2/S3, Intel 00 or a DUMP line. Intel data above FFFFH
//           is preceded by an 04 line when its upper 16 bits differ from
//           the last one's, and a record that crosses a 64 KB boundary is
//           cut there, so that every byte reads back at its own address
//   start   no line; the address is kept as the entry address
//   end     S9/S8/S7 or Intel 01 with the entry address; DUMP: none. In an
//           Intel file with 04 lines, or with an entry above FFFFH, an 05
//           line with the whole entry address comes before the 01 line
bool format_record_line(RecordWriter& writer, const ObjectRecord& record, std::string& line);

// A header record carrying `name` (cut to HEADER_NAME_MAX characters).
ObjectRecord header_record(const char* name);
