#include "objfiles/object_lines.h"

#include <cstring>

namespace {

// Room for a line of OBJECT_LINE_MAX characters with its CR LF and the
// terminator fgets adds.
constexpr size_t LINE_READ_SIZE = OBJECT_LINE_MAX + 3;

// The rest of a line too long for the buffer: consumed, its characters
// counted (a CR right before the line end is not).
size_t skip_rest_of_line(FILE* file, size_t characters, char last) {
  for (int c = getc_unlocked(file); c != EOF && c != '\n'; c = getc_unlocked(file)) {
    ++characters;
    last = static_cast<char>(c);
  }
  return last == '\r' ? characters - 1 : characters;
}

}  // namespace

// A line at a time with fgets. What it read ends at the last zero byte of
// the buffer: it was filled with line feeds first, and fgets leaves bytes
// after its terminator alone, so only a zero byte of the line itself can
// come before the terminator.
LineRead read_object_line(FILE* file, ObjectLine& line) {
  line.length = 0;
  line.text[0] = '\0';
  std::array<char, LINE_READ_SIZE> buffer;
  buffer.fill('\n');
  if (!std::fgets(buffer.data(), static_cast<int>(buffer.size()), file)) return LineRead::end_of_file;
  ++line.number;
  const char* terminator = static_cast<const char*>(memrchr(buffer.data(), '\0', buffer.size()));
  size_t read = static_cast<size_t>(terminator - buffer.data());
  const bool ended = read > 0 && buffer[read - 1] == '\n';
  size_t n = ended ? read - 1 : read;  // the line's characters, its CR included
  size_t characters = n > 0 && buffer[n - 1] == '\r' ? n - 1 : n;
  if (!ended && read == buffer.size() - 1) characters = skip_rest_of_line(file, n, buffer[n - 1]);
  if (characters > OBJECT_LINE_MAX) return LineRead::too_long;
  // The text: up to a zero byte, at most OBJECT_LINE_MAX characters, without
  // a CR at its end.
  if (const void* zero = std::memchr(buffer.data(), '\0', n))
    n = static_cast<size_t>(static_cast<const char*>(zero) - buffer.data());
  if (n > OBJECT_LINE_MAX) n = OBJECT_LINE_MAX;
  std::memcpy(line.text.data(), buffer.data(), n);
  if (n > 0 && line.text[n - 1] == '\r') --n;
  line.text[n] = '\0';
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
