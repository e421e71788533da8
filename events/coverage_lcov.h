// The line coverage of the user's sources, from the coverage units and the
// line symbols: for every line symbol ("#" and a line number, in a module
// named after its source file) whose address lies in the range of an event
// with a coverage unit, whether that line was executed; written as an lcov
// tracefile (TN:, SF:, DA:line,hits, LF:, LH:, end_of_record) for genhtml.
//
// A line counts as executed when the first word of its code and the word
// after it were read: the 68000 reads the word after an instruction before
// it runs it, so a line that was only read ahead (after a short branch that
// was taken) has its first word read but not the second.
//
// Nothing here prints: failures format their error and return 0.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The measured lines of one module: line number -> executed.
struct ModuleLines {
  std::string module;
  std::map<uint32_t, bool> lines;
  std::string source;  // the source file found for it, as SF: names it (absolute); empty when none
  std::string shown;   // the same as found: the directory given, "/", the file name
};

// The line number of a line symbol name ("#12" gives 12); 0 when the name
// is none ("#", "#1a", "#0").
uint32_t line_number_of(const char* name);

// Gathers the measured lines of every module, in the order their first line
// symbol comes in address order. Returns 1, or 0 with -65 ("*": no event
// has a unit) or -6 ("*.#*": no line symbol lies in a covered range).
int16_t gather_line_coverage(std::vector<ModuleLines>& modules);

// The source file of a module in `directory`: the module name itself when
// it holds a ".", else the name with the first of the extensions .c, .s,
// .S, .asm, .cpp, .cc that exists as a regular file. Sets the module's
// source (the absolute path) and shown (the directory given, "/" and the
// file name); false when there is none.
bool find_module_source(const std::string& directory, ModuleLines& module);

// One record of the tracefile.
std::string lcov_record(const std::string& source, const std::map<uint32_t, bool>& lines);

// Writes the records of the modules that have a source into the file `name`
// (through a new file that replaces it only when complete). Returns 1, or 0
// with -90 (the file cannot be made), -92 (a write failed) or -91 (the
// flush, close or rename failed) formatted.
int16_t write_lcov_file(const std::string& name, const std::vector<ModuleLines>& modules);
