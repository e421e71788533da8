// Sorting the collected symbol lines into a symbol file ordered by value.
//
// The sort works in small fixed areas: batches of about 500 symbols are sorted
// in memory and written to run files, which are then merged in pairs, so that a
// symbol file of any size is sorted in a few tens of kilobytes.
#pragma once

#include <cstdint>
#include <string>

// Sizes of the working store.
constexpr size_t SORT_AREA_BYTES = 16000;
constexpr size_t SORT_NAME_BYTES = 32;  // a name record: 31 characters and a terminator
constexpr size_t SORT_MAX_NAMES = SORT_AREA_BYTES / SORT_NAME_BYTES;  // 500 per batch
constexpr size_t SORT_BATCH_TARGET = 492;  // a batch ends at the first line end past this
constexpr size_t SORT_MAX_RUNS = 254;      // run files alive at one time
// Records moved at a time between run files and memory: 5000 (60 KB), ten
// times the 500 that fitted beside the name areas of a small machine, so that
// a merge costs few system calls.
constexpr size_t SORT_BLOCK = 5000;
constexpr size_t SORT_MAX_NAME = SORT_NAME_BYTES - 1;

// One symbol of the sort, as held in the run files.
struct SymbolRecord {
  int32_t module;   // index of the module line before it, or -1
  uint32_t number;  // position in the input, counted from 0
  uint32_t value;
};

// Reads the converted symbol and module lines of temp_name and writes the
// symbol file sym_name: " name $VVVVVVVV" lines in ascending order of value
// (equal values in input order), each preceded by "$$module" where the module
// changes. Temporary files are created in work_dir and removed on every path.
// Returns 1 on success; on failure prints the message, removes the incomplete
// symbol file and returns 0.
uint16_t sort_symbol_file(const std::string& temp_name, const std::string& sym_name,
                          const std::string& work_dir);

// The diminishing-gap exchange sort of one batch, by value then number.
void sort_batch(SymbolRecord* records, size_t count);
