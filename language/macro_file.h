// The macro file: one record per macro, in list order.
//
//   MACRO name      "MACRO %s\n"
//   body line       each line of the body without its CR
//   ...
//   (empty line)    ends the record
//
// Reading: a line whose first word (any case) is not MACRO is skipped; the
// word after MACRO (put in upper case) names the macro, made or found as
// MACro does; its body is the following lines up to an empty line (or one
// of only blanks) or the end of the file. Lines are read whole, with LF,
// CR, Ctrl-Z and NUL bytes removed, so a file written by MSAve reads back as
// it was saved. Each record loaded replaces the body of a macro of its name
// and puts new macros at the front of the list, so a saved list comes back
// in reverse order.
//
// The reader never prints: it counts what went wrong and the command says
// it.
#pragma once
#include <cstdint>
#include <cstdio>

struct MacroFileReport {
  int loaded = 0;           // macros read with their bodies
  int size_over = 0;        // records dropped: body past 5000 bytes, or a name no call could give
  bool table_full = false;  // reading stopped: no room for another macro
  bool no_memory = false;   // reading stopped: the table was unusable already
};

// Reads every record of an open macro file.
void read_macro_file(FILE* file, MacroFileReport& report);
// Writes every macro in list order. False when a write failed.
bool write_macro_file(FILE* file);

// Shows what a read went wrong with: "KEV : Size Over error." per dropped
// record, then "KEV : Not enough memory error." or "KEV : MACRO table full."
// when reading stopped early.
void report_macro_file(const MacroFileReport& report);
