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
  bool text_ended = false;  // a NUL was seen or the limit reached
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
    if (!text_ended) {
      size_t take = chunk;
      const char* nul = static_cast<const char*>(std::memchr(start, '\0', take));
      if (nul) {
        take = static_cast<size_t>(nul - start);
        text_ended = true;
      }
      if (line.size() + take >= r.limit) {
        take = r.limit - line.size();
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
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  line.resize(end);
  return 1;
}
