// The loadable segments of an ELF program: the bytes LOAD writes into the
// target, each segment at its physical (load) address, where objcopy's
// S-records put it too. A ROM copy of initialised data therefore lands in
// ROM; .bss has no bytes in the file and is not written (clearing it is the
// program's start-up code's job).
#pragma once
#include <cstdint>
#include <vector>

#include "objfiles/elf_file.h"
#include "objfiles/object_record.h"

struct ElfSegment {
  uint32_t address = 0;  // p_paddr
  uint64_t offset = 0;   // p_offset: where the bytes are in the file
  uint32_t size = 0;     // p_filesz
};

// Reads every PT_LOAD segment that holds file bytes, in program header
// order, and checks the start address. Returns 1, or 0 with the problem
// set: ELF_PROBLEM_TRUNCATED when a segment's bytes run past the end of the
// file, ELF_PROBLEM_TARGET_ERROR with -38 formatted when a segment or the
// start address lies above FFFFFFH, ELF_PROBLEM_UNREADABLE when libelf
// cannot give the program headers.
int16_t read_elf_segments(ElfFile& file, std::vector<ElfSegment>& segments);

// Makes a data record of the segment's bytes from `done` on, at most
// RECORD_DATA_MAX of them, so that they go through the transfer buffer like
// the data of any object file. Returns the number of bytes taken.
uint16_t elf_segment_record(const ElfFile& file, const ElfSegment& segment, uint32_t done,
                            ObjectRecord& record);
