// libFuzzer target for the converter's input handling: line reading, record
// joining and symbol line conversion. Every line the joiner writes must either
// be a well-formed record of at most 240 bytes or an input line passed through
// unchanged, and no line may outgrow the limits the loader reads.
#include "mkload/line_input.h"
#include "mkload/srecord_join.h"
#include "mkload/symbol_convert.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  LineReader reader;
  open_line_reader(reader, f);
  reader.limit = kMaxRecordLine;
  PendingRecord pending;
  std::string line, out, converted;
  std::set<std::string> inputs;
  while (read_line(reader, line)) {
    if (line.size() > kMaxRecordLine) std::abort();
    if (is_srecord_line(line)) {
      inputs.insert(line);
      join_srecord(pending, line, out);
    } else if (convert_symbol_line(line.substr(0, MAX_INPUT_LINE), converted)) {
      if (converted.size() > MAX_INPUT_LINE + 1 || converted.find('\n') != std::string::npos) std::abort();
    }
  }
  flush_pending(pending, out);
  std::fclose(f);
  size_t pos = 0;
  while (pos < out.size()) {
    size_t nl = out.find('\n', pos);
    if (nl == std::string::npos) std::abort();  // every written line ends in a line feed
    std::string l = out.substr(pos, nl - pos);
    if (!inputs.count(l) && !well_formed_output(l)) std::abort();
    pos = nl + 1;
  }
  return 0;
}
