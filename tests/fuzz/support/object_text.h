// Helpers of the fuzz targets that read object file text the way LOAD does.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>

#include "objfiles/object_lines.h"
#include "objfiles/object_record.h"
#include "objfiles/record_parsers.h"

namespace fuzz {

// Whether read_object_line's result says that a line was read. The reader
// answers either a bool or a LineRead (whose got_line is the one result
// that hands over a line; a line too long to hold ends the reading just as
// the end of the file does).
template <typename Result>
bool got_object_line(Result result) {
  if constexpr (std::is_same_v<Result, bool>) {
    return result;
  } else {
    return result == Result::got_line;
  }
}

inline bool next_object_line(FILE* file, ObjectLine& line) {
  return got_object_line(read_object_line(file, line));
}

// Target memory as a reader of records builds it: address -> byte, a later
// record overwriting an earlier one.
using ByteMap = std::map<uint32_t, uint8_t>;

inline void add_record_bytes(ByteMap& bytes, const ObjectRecord& record) {
  for (uint16_t i = 0; i < record.count; ++i) bytes[record.address + i] = record.data[i];
}

// What the record parser makes of `text` (lines ending in "\n") in
// `format`, read as one file with one Intel state: the bytes of its data
// records.
struct ParsedText {
  ByteMap bytes;
  int data_records = 0;
};

inline ParsedText parse_text(uint16_t format, const std::string& text) {
  ParsedText parsed;
  IntelSegmentState state;
  ObjectRecord record;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start + (end < text.size() ? 1 : 0));
    start = end + 1;
    if (!starts_record(format, line.c_str())) continue;
    parse_record(format, line.c_str(), record, state);
    if (record.kind == RECORD_DATA) {
      ++parsed.data_records;
      add_record_bytes(parsed.bytes, record);
    }
  }
  return parsed;
}

}  // namespace fuzz
