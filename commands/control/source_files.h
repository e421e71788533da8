// The source files the line printer reads. The trace listings show one
// source line per executed line symbol, thousands in a listing, so the last
// few files are kept open with the offsets of the lines read so far: a line
// shown again costs a seek, not a read of the file from its start, and a
// name that was not found is not searched for again while its folder stays
// as it was. Every use checks the file and its folder against the file
// system, so a file that was changed, replaced, created or removed is seen
// at once.
#pragma once
#include <array>
#include <cstdint>

#include "commands/control/source_view.h"

struct SourceFile;

// The regular file at `path_name` (found regardless of case when the exact
// name does not exist); nullptr when there is none. A directory, a device
// or a pipe is no source file: it could block or never end.
SourceFile* source_file(const char* path_name);

// Line `number` (counted from 1) into `text`: at most 511 characters, the
// rest of a longer line passed over up to its line feed, so the next line is
// read whole. A CR before the LF is dropped; any other control character
// but the tab is shown as "." so that no file can send the screen a control
// sequence. False when the file has fewer lines.
bool source_file_line(SourceFile* file, uint32_t number, std::array<char, SOURCE_LINE_BUFFER>& text);

// Closes the files kept open.
void forget_source_files();
