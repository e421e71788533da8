#include "mkload/line_input.h"

#include <cstring>

namespace {

bool refill(LineReader& r) {
  if (r.at_end) return false;
  r.pos = 0;
  r.len = std::fread(r.buffer.data(), 1, r.buffer.size(), r.file);
  if (r.len == 0) {
    r.at_end = true;
    if (std::ferror(r.file)) r.failed = true;
    return false;
  }
  return true;
}

}  // namespace

void open_line_reader(LineReader& reader, FILE* file) {
  reader.file = file;
  reader.pos = 0;
  reader.len = 0;
  reader.at_end = false;
  reader.failed = false;
}

uint16_t read_line(LineReader& r, std::string& line) {
  line.clear();
  bool got_any = false;
  bool text_ended = false;  // a NUL was seen
  size_t characters = 0;    // of the whole line
  size_t trailing_cr = 0;   // carriage returns at its end so far
  for (;;) {
    if (r.pos == r.len && !refill(r)) {
      if (r.failed) return 0;
      break;
    }
    got_any = true;
    const char* start = r.buffer.data() + r.pos;
    size_t avail = r.len - r.pos;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
    size_t chunk = nl ? static_cast<size_t>(nl - start) : avail;
    size_t crs = 0;
    while (crs < chunk && start[chunk - 1 - crs] == '\r') ++crs;
    trailing_cr = crs == chunk ? trailing_cr + crs : crs;
    characters += chunk;
    if (!text_ended && line.size() <= r.limit) {
      // Keep up to one character past the limit plus the carriage returns
      // that may end the line; anything longer is refused anyway.
      size_t take = chunk;
      const char* nul = static_cast<const char*>(std::memchr(start, '\0', take));
      if (nul) {
        take = static_cast<size_t>(nul - start);
        text_ended = true;
      }
      line.append(start, take);
    }
    r.pos += chunk;
    if (nl) {
      ++r.pos;
      break;
    }
  }
  if (!got_any) return 0;
  ++r.number;
  if (characters - trailing_cr > r.limit) {
    r.too_long = true;
    line.clear();
    return 0;
  }
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  line.resize(end);
  return 1;
}
