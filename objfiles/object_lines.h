// Reading the text lines of object, symbol and event files.
#pragma once
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

constexpr size_t OBJECT_LINE_MAX = 511;

struct ObjectLine {
  std::array<char, OBJECT_LINE_MAX + 1> text{};
  size_t length = 0;
  const char* c_str() const { return text.data(); }
};

// Reads the next line without its line end ("\n", and a "\r" before it, as
// a text-mode read of a DOS file gives it). At most OBJECT_LINE_MAX
// characters are kept; the rest of a longer line is skipped, so the tail of
// an over-long line is never taken for a line of its own. A NUL byte ends
// the line's text (the rest of the line is still consumed). Returns false
// at the end of the file.
bool read_object_line(FILE* file, ObjectLine& line);

// The object file name as the commands use it: ".abs" (or `extension`)
// appended when the part after the last "\" or "/" holds no ".".
// An empty name stays empty.
std::string object_file_name(const char* word, const char* extension);
