// The converter program: command line, conversion pass and file handling.
#pragma once

#include <string>

// Exit statuses.
constexpr int EXIT_CONVERTED = 0;
constexpr int EXIT_FAILED = 1;          // command line, file open, read or write error
constexpr int EXIT_SYMBOLS_FAILED = 2;  // the symbol sort failed; no input was lost

// The name of the symbol file for an output file: the part from the last "."
// of the file's own name replaced by ".sym", or ".sym" appended.
std::string symbol_file_name(const std::string& object_name);

// Runs one conversion with the program's command line and returns the exit
// status. Messages go to the standard error stream.
int run_mkload(int argc, char** argv);
