// Reading the text lines of object, symbol and event files.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The longest line read, its line end not counted. Every legal record fits
// whole: an S-record of byte count FF (514 characters), an Intel record of
// 255 data bytes (521), a DUMP line of 255 bytes laid out as SAVE writes
// them (774, 783 with a segment).
constexpr size_t OBJECT_LINE_MAX = 1024;

// How much of a file one read takes in: large enough that a 4 MB file takes
// few reads, small enough to stay in the cache while its lines are parsed.
constexpr size_t OBJECT_READ_BLOCK = 64 * 1024;

// One line of a file, and the block of the file read ahead of it. The text
// lies in the block (c_str() stays valid until the next read), so one
// ObjectLine reads one file from its start to its end; it is not copied.
struct ObjectLine {
  size_t length = 0;
  uint32_t number = 0;  // of the line last read, counted from 1
  const char* c_str() const { return text; }

  ObjectLine() = default;
  ObjectLine(const ObjectLine&) = delete;
  ObjectLine& operator=(const ObjectLine&) = delete;

  // The read-ahead: block[begin, end) is what the file gave and no line
  // took yet; one byte more is kept for the terminator of a last line.
  FILE* file = nullptr;
  size_t begin = 0;
  size_t end = 0;
  bool file_ended = false;  // the file gave its last byte (or failed: ferror() tells)
  const char* text = "";
  std::array<char, OBJECT_READ_BLOCK + 1> block;
};

enum class LineRead : uint8_t {
  got_line,
  end_of_file,  // or a read error: ferror() tells
  too_long,     // more than OBJECT_LINE_MAX characters; `number` names it
};

// Reads the next line without its line end ("\n", and a "\r" before it, as
// a text-mode read of a DOS file gives it). A longer line than
// OBJECT_LINE_MAX is consumed whole and reported, never cut: its tail is
// not taken for a line of its own, and nothing of it is passed on. A NUL
// byte ends the line's text (the rest of the line is still consumed and
// counts towards its length). The file is read in blocks of
// OBJECT_READ_BLOCK bytes into `line`, which keeps what the next lines need.
LineRead read_object_line(FILE* file, ObjectLine& line);

// The host message the commands show for a line longer than
// OBJECT_LINE_MAX, in its two parts: `Line 3 of "prog.abs"` and
// "is longer than 1024 characters.".
struct LongLineMessage {
  std::string place;
  std::string reason;
};
LongLineMessage long_line_message(const std::string& file_name, uint32_t number);

// The object file name as the commands use it: ".abs" (or `extension`)
// appended when the part after the last "\" or "/" holds no ".".
// An empty name stays empty.
std::string object_file_name(const char* word, const char* extension);
