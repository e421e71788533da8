// The working text of the disassembler: characters in a fixed buffer with
// their count, so that rendering an instruction takes no heap memory. A text
// holds at most TEXT_ROOM characters; what would run past that is cut off at
// the end, which keeps every prefix the engine's own bounds (MAX_ASM_TEXT and
// the symbol slots) can keep. Table texts are far shorter than the room.
#pragma once
#include <cstddef>
#include <cstring>

struct AsmText {
  static constexpr size_t TEXT_ROOM = 511;
  char s[TEXT_ROOM + 1];
  size_t n = 0;

  const char* c_str() {
    s[n] = '\0';
    return s;
  }
  bool empty() const { return n == 0; }
  void clear() { n = 0; }
  void assign(const char* text) {
    n = 0;
    append(text);
  }
  void assign(const char* text, size_t length) {
    n = 0;
    append(text, length);
  }
  void append(const char* text) {
    while (*text && n < TEXT_ROOM) s[n++] = *text++;
  }
  void append(const char* text, size_t length) {
    if (length > TEXT_ROOM - n) length = TEXT_ROOM - n;
    std::memcpy(s + n, text, length);
    n += length;
  }
  void append(char c) {
    if (n < TEXT_ROOM) s[n++] = c;
  }
  AsmText& operator+=(char c) {
    append(c);
    return *this;
  }
  AsmText& operator+=(const char* text) {
    append(text);
    return *this;
  }
  // Keeps the first `limit` characters.
  void bound(size_t limit) {
    if (n > limit) n = limit;
  }
  // Puts `part` in place of the `length` characters at `at`.
  void replace(size_t at, size_t length, const char* part, size_t part_length) {
    const size_t tail = n - at - length;
    size_t room_for_part = TEXT_ROOM - at;
    if (part_length > room_for_part) part_length = room_for_part;
    size_t kept_tail = TEXT_ROOM - at - part_length;
    if (kept_tail > tail) kept_tail = tail;
    std::memmove(s + at + part_length, s + at + length, kept_tail);
    std::memcpy(s + at, part, part_length);
    n = at + part_length + kept_tail;
  }
  // Index of the first occurrence of `token` (length `length`), or -1.
  long find(const char* token, size_t length) const {
    if (length > n) return -1;
    for (size_t i = 0; i + length <= n; ++i)
      if (s[i] == token[0] && std::memcmp(s + i, token, length) == 0) return static_cast<long>(i);
    return -1;
  }
};
