// libFuzzer target for the converter's input handling: line reading, record
// joining and symbol line conversion, on any bytes as mkload's input file.
// Traps when
//   - a line read is longer than the reader's limit;
//   - a line the joiner writes is neither a well-formed S1/S2/S3 record of
//     at most 240 data bytes nor an input line passed through unchanged, or
//     the output does not end in a line feed;
//   - the loader's own record parser (objfiles/record_parsers) reads other
//     data from the joined output than from the input lines: another byte
//     at an address, a byte more or less, or another number of records with
//     a bad checksum (a fault must reach LOAD as it was);
//   - a converted symbol line holds a line longer than the reader's limit
//     and the blank before a name.
// Sources: mkload/line_input.cpp mkload/srecord_join.cpp mkload/symbol_convert.cpp
// Sources: objfiles/record_parsers.cpp objfiles/object_record.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "mkload/line_input.h"
#include "mkload/srecord_join.h"
#include "mkload/symbol_convert.h"
#include "objfiles/record_parsers.h"
#include "tests/fuzz/support/object_text.h"

namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A joined record: upper-case, exact length, right checksum, at most 240 bytes.
bool well_formed_output(const std::string& l) {
  if (l.size() < 4 || l[0] != 'S' || l[1] < '1' || l[1] > '3') return false;
  size_t addr = static_cast<size_t>(l[1] - '1') + 2;
  unsigned sum = 0;
  for (size_t i = 2; i + 1 < l.size(); i += 2) {
    int hi = hex(l[i]), lo = hex(l[i + 1]);
    if (hi < 0 || lo < 0) return false;
    sum += static_cast<unsigned>(hi * 16 + lo);
  }
  unsigned count = static_cast<unsigned>(hex(l[2]) * 16 + hex(l[3]));
  return l.size() % 2 == 0 && l.size() == 4 + 2 * count && count - addr - 1 <= 240 && (sum & 0xFF) == 0xFF;
}

// What LOAD's S-record parser makes of a set of lines.
struct LoaderView {
  fuzz::ByteMap bytes;
  int bad_checksums = 0;
  void add(const std::string& line) {
    ObjectRecord record;
    parse_motorola_record(line.c_str(), record);
    if (record.kind == RECORD_DATA) fuzz::add_record_bytes(bytes, record);
    if (record.kind == RECORD_BAD_CHECKSUM) ++bad_checksums;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  LineReader reader;
  open_line_reader(reader, f);
  PendingRecord pending;
  std::string line, out, converted;
  std::set<std::string> inputs;
  LoaderView from_input;
  while (read_line(reader, line)) {
    if (line.size() > reader.limit) std::abort();
    if (is_srecord_line(line)) {
      inputs.insert(line);
      from_input.add(line);
      join_srecord(pending, line, out);
    } else if (convert_symbol_line(line, converted)) {
      size_t start = 0;
      for (size_t end = converted.find('\n');; end = converted.find('\n', start)) {
        const size_t length = (end == std::string::npos ? converted.size() : end) - start;
        if (length > reader.limit + 1) std::abort();
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
  }
  flush_pending(pending, out);
  std::fclose(f);
  LoaderView from_output;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t nl = out.find('\n', pos);
    if (nl == std::string::npos) std::abort();  // every written line ends in a line feed
    std::string l = out.substr(pos, nl - pos);
    if (!inputs.count(l) && !well_formed_output(l)) std::abort();
    from_output.add(l);
    pos = nl + 1;
  }
  if (from_output.bytes != from_input.bytes || from_output.bad_checksums != from_input.bad_checksums)
    std::abort();
  return 0;
}
