#include "objfiles/object_lines.h"

#include <cstring>

namespace {

// Moves what no line took yet to the front of the block and reads the file
// on behind it. False when nothing more came (the end of the file, or a
// read error).
bool read_more(ObjectLine& line) {
  if (line.file_ended) return false;
  char* block = line.block.data();
  if (line.begin > 0) {
    std::memmove(block, block + line.begin, line.end - line.begin);
    line.end -= line.begin;
    line.begin = 0;
  }
  const size_t wanted = OBJECT_READ_BLOCK - line.end;
  const size_t got = std::fread(block + line.end, 1, wanted, line.file);
  line.end += got;
  // A short read is the end of the file or an error: fread reads on until
  // it has what was asked for.
  if (got < wanted) line.file_ended = true;
  return got > 0;
}

// The rest of a line too long to hold: consumed up to its line feed.
void skip_rest_of_line(ObjectLine& line) {
  for (;;) {
    line.begin = line.end;
    if (!read_more(line)) return;
    const char* from = line.block.data() + line.begin;
    if (const void* lf = std::memchr(from, '\n', line.end - line.begin)) {
      line.begin = static_cast<size_t>(static_cast<const char*>(lf) - line.block.data()) + 1;
      return;
    }
  }
}

}  // namespace

// The line is looked for in the block; while no line feed is found and the
// line may still be short enough, the block is refilled. A line of more than
// OBJECT_LINE_MAX + 1 characters before its line feed is too long whatever
// its last character is, so no more of it is kept than that.
LineRead read_object_line(FILE* file, ObjectLine& line) {
  if (line.file != file) {
    line.file = file;
    line.begin = line.end = 0;
    line.file_ended = false;
  }
  line.length = 0;
  line.text = "";
  size_t scanned = 0;  // bytes of the line known to hold no line feed
  const char* lf = nullptr;
  for (;;) {
    const char* from = line.block.data() + line.begin;
    const size_t held = line.end - line.begin;
    lf = static_cast<const char*>(std::memchr(from + scanned, '\n', held - scanned));
    if (lf) break;
    scanned = held;
    if (held > OBJECT_LINE_MAX + 1) {
      ++line.number;
      skip_rest_of_line(line);
      return LineRead::too_long;
    }
    if (!read_more(line)) break;
  }
  char* s = line.block.data() + line.begin;
  const size_t raw = lf ? static_cast<size_t>(lf - s) : line.end - line.begin;
  if (!lf && raw == 0) return LineRead::end_of_file;
  ++line.number;
  line.begin = lf ? line.begin + raw + 1 : line.end;
  // A CR right before the line end (or the end of the file) is no character.
  const size_t characters = raw > 0 && s[raw - 1] == '\r' ? raw - 1 : raw;
  if (characters > OBJECT_LINE_MAX) return LineRead::too_long;
  // The text: up to a zero byte, at most OBJECT_LINE_MAX characters, without
  // a CR at its end. Its terminator goes over the line end (or into the
  // byte kept behind the block).
  size_t n = raw;
  if (const void* zero = std::memchr(s, '\0', raw))
    n = static_cast<size_t>(static_cast<const char*>(zero) - s);
  if (n > OBJECT_LINE_MAX) n = OBJECT_LINE_MAX;
  if (n > 0 && s[n - 1] == '\r') --n;
  s[n] = '\0';
  line.text = s;
  line.length = n;
  return LineRead::got_line;
}

LongLineMessage long_line_message(const std::string& file_name, uint32_t number) {
  char reason[48];
  std::snprintf(reason, sizeof reason, "is longer than %zu characters.", OBJECT_LINE_MAX);
  return {"Line " + std::to_string(number) + " of \"" + file_name + "\"", reason};
}

std::string object_file_name(const char* word, const char* extension) {
  std::string name = word;
  size_t last = name.find_last_of("\\/");
  size_t tail = last == std::string::npos ? 0 : last + 1;
  if (!name.empty() && name.find('.', tail) == std::string::npos) name += extension;
  return name;
}
