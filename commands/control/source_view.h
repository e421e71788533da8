// The source view: where source files are found and how their lines are
// shown, the source position of an address or of a line-number symbol, and
// the line printer that VIEW, HISTORY /DISASSEMBLE and /VIEW and
// DISASSEMBLE share.
//
// A line-number symbol is a symbol whose name is "#" and a decimal line
// number, in a module named after the source file (module "sort" for
// sort.c). Symbols of the default module "$$" name no file.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t SOURCE_PATH_MAX = 31;
constexpr size_t SOURCE_EXTENSION_MAX = 7;
constexpr size_t SOURCE_FILE_MAX = 31;      // a module name
constexpr size_t SOURCE_LINE_BUFFER = 512;  // a line is read into this many bytes
constexpr size_t SOURCE_PATH_NAME_MAX = 512;

struct SourceViewSettings {
  std::array<char, SOURCE_PATH_MAX + 1> path{'.'};            // directory of the source files
  std::array<char, SOURCE_EXTENSION_MAX + 1> extension{'c'};  // added to a name without one
  bool colour = false;                                        // lines shown with screen attribute 32
};
extern SourceViewSettings source_view_settings;

struct SourcePosition {
  std::array<char, SOURCE_FILE_MAX + 1> file{};
  uint32_t line = 0;
};

// The source line of code at `address` in address space `space` (a
// function code, or 0 for any): the line symbol exactly there, else the
// line before the next line symbol of the same file (the symbol table's
// rule of line_symbol_near). False when there is none.
bool source_position_at(uint8_t space, uint32_t address, SourcePosition& position);
// The position of the line symbol `name` (looked up by name). False when it
// is no line symbol or names no file.
bool source_position_of(const char* name, SourcePosition& position);
// The position of a line symbol lying exactly at `address` whose address
// space accepts the bus function code; false when none.
bool source_line_recorded(uint8_t function_code, uint32_t address, SourcePosition& position);

// The host path name of a source file: the path setting, "/" and the name
// ("\" accepted for "/" in both), the extension setting added when the last
// part of the name has no "."; an absolute name is taken as it stands.
// False when the result would not fit SOURCE_PATH_NAME_MAX.
bool source_path_name(const char* file, std::array<char, SOURCE_PATH_NAME_MAX>& path_name);

// Shows lines first..last of a source file as "file #line : text". A file
// that cannot be opened (or is no regular file) shows nothing. Returns 0
// when the user stopped the output, else 1.
int16_t show_source_lines(const char* file, uint32_t first, uint32_t last);
// The single line of a line symbol named `name`; 1 when there is nothing
// to show.
int16_t show_source_line(const char* name);
// The same for a line symbol's display name as the listings give it (a
// name without a module is one of module "$$", which names no file): the
// printer of DISASSEMBLE.
int16_t show_listing_source_line(const char* display_name);
int16_t show_source_position(const SourcePosition& position);

// VIEW [/SYMBOL|/EXTENTION|/PATH|/COLOR] [words]
int16_t view_command(int16_t count, char** words);

// Installs VIEW and points DISASSEMBLE's source-line hook at the printer.
void install_source_view();
// Settings back to their start-up values (tests).
void reset_source_view();
