// Display settings of symbol names (symbol display on/off, the module and
// symbol column widths, the default module) and the texts built from them:
// listing columns, the raw one-line event form of $$ESHOW, and the cores of
// the host commands that show and change the settings.
#pragma once
#include <cstdint>
#include <string>

#include "symbols/symbol_entry.h"

constexpr int SYMBOL_COLUMN_MAX = 31;

bool symbol_display_on();
void set_symbol_display(bool on);
int symbol_column_width();  // SYMlen, 0 to 31 (default 15)
int module_column_width();  // MODlen, 0 to 31 (default 0)
// Negative widths are refused (0); widths above 31 become 31.
int16_t set_symbol_column_width(long width);
int16_t set_module_column_width(long width);

// The module of names given without one ("$$" at start-up).
const char* default_module();
// Refuses (0) an empty name, one longer than 31 characters, and one holding
// ".", "*", "?" or a blank, any of which would make later names split or
// match differently from how they were written.
int16_t set_default_module(const char* name);

// Puts every setting back to its start-up value.
void reset_symbol_display_settings();

// Rewrites a name text ("module.symbol") for a listing column.
//   mode 0: the cut name, unpadded (empty stays empty);
//   mode 1: the cut name padded to the column width MODlen + SYMlen + 1;
//   mode 2: the text as it is, padded with blanks to that width.
// With symbol display off every mode gives an empty text. nullptr counts as
// an empty text.
std::string format_symbol_column(const char* text, int mode);

// The start address of an entry in six hexadecimal digits with each
// don't-care digit shown as "X".
std::string masked_address_text(const SymbolEntry& entry);

// The one-line raw event form of $$ESHOW for `name` (nullptr or empty: an
// entry with the defaults; a name that matches nothing likewise). A name
// with "*" or "?" formats error -11 with "*" and returns 0; otherwise `line`
// gets the text and the result is 1.
int16_t format_raw_event_line(const char* name, std::string& line);

// Cores of the host commands SYMlen, MODlen, DEFModule and DISPlay: with
// `argument` nullptr they only give the text to show; otherwise they apply
// it first. 0 means "Command parameter error" (nothing changed, no text).
int16_t symlen_command(const char* argument, std::string& text);
int16_t modlen_command(const char* argument, std::string& text);
int16_t defmodule_command(const char* argument, std::string& text);
int16_t display_command(const char* argument, std::string& text);
