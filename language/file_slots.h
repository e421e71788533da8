// The eight file slots of the file commands, named "#1" to "#8": each holds
// an open text file, or none, and the mode letter it was opened with. The
// slots belong to no source level: a batch file can open a slot that a
// later batch file reads. They stay open until CLOSE, Quit or the end of
// the program.
//
// The errors of the file commands are shown as "CTRL : <text> error.\n";
// the status value #STS is set by the dispatcher from the handlers' result.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int FILE_SLOT_COUNT = 8;

struct FileSlot {
  FILE* file = nullptr;  // nullptr: the slot is free
  char mode = '\0';      // 'r' or 'w' while open
  bool at_end = false;   // the last GET found the end of the file
};
extern std::array<FileSlot, FILE_SLOT_COUNT> file_slots;

// The errors of the file and console commands, by their codes.
enum FileCommandError : int16_t {
  FERR_ARGUMENT_NUMBER = 0,  // wrong number of words, or an item CPUT cannot print
  FERR_FILE_NUMBER = 1,      // not a slot word
  FERR_OPEN_MODE = 2,        // the mode is not r or w
  FERR_REOPEN = 3,           // the slot is already open
  FERR_NOT_OPENED = 4,       // the slot is not open
  FERR_FILE_OPEN = 5,        // the file cannot be opened
  FERR_FILE_CLOSE = 6,       // closing failed
  FERR_PUT = 7,              // writing failed
  FERR_GET = 8,              // reading failed
  FERR_NUMBER_VARIABLE = 9,  // a bad number variable, text behind a CGET variable
  FERR_STRING_VARIABLE = 10,
};

// Shows "CTRL : <text> error.\n" for the code (counted as a failure shown);
// returns 0, so a handler can `return file_error(...)`.
int16_t file_error(int16_t code);

// The slot a word names: "#" and one digit 1 to 8 and nothing else. Returns
// the slot number 1 to 8, or 0.
int slot_number(const char* word);
FileSlot& file_slot(int number);  // number 1 to 8

// Opens a file for a slot: mode 'w' creates or empties it, 'r' reads it (a
// name that does not exist as written is found regardless of case). Names
// take "/" or "\" between directories and are never more than a path. The
// open never waits: reading takes regular files only (a directory, a pipe, a
// device or a socket is refused), writing regular files and character
// devices (such as /dev/null), and a pipe that nobody reads is refused
// instead of waited on. Returns the stream, or nullptr.
FILE* open_slot_file(const std::string& name, char mode);

// Writes `length` characters to a slot's file. False when they were not all
// written; the stream's error state is cleared either way.
bool write_file_text(FILE* file, const char* text, size_t length);

// Closes the open slot `number` (1 to 8). With `end_marks` a slot opened for
// writing first gets a line feed and a Ctrl-Z; when they cannot be written
// the slot stays open and `error` is FERR_PUT. A failed close sets
// FERR_FILE_CLOSE and frees the slot all the same (the stream is gone).
// Returns 1, or 0 with `error` set.
int16_t close_file_slot(int number, bool end_marks, int16_t& error);

// Closes every open slot without the end marks and without messages (Quit,
// the end of the program, tests).
void close_all_file_slots();
