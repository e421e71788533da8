// An ELF program file as LOAD reads it: the whole file in memory, libelf's
// handle on it and libdw's view of its debug information. LOAD takes a file
// for ELF by its first four bytes (7F "ELF"); this layer then accepts only a
// linked 32-bit big-endian 68000 executable and says what is wrong with any
// other file. Nothing here prints.
#pragma once
#include <elfutils/libdw.h>
#include <libelf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What is wrong with an ELF file, for the message LOAD shows.
enum ElfProblem : uint8_t {
  ELF_PROBLEM_NONE = 0,
  ELF_PROBLEM_TARGET_ERROR,    // a target error is formatted (the file's own error, an address)
  ELF_PROBLEM_TRUNCATED,       // a header, section or segment runs past the end of the file
  ELF_PROBLEM_NOT_68000,       // another class, byte order or machine
  ELF_PROBLEM_NOT_EXECUTABLE,  // an object file or shared library, not a linked program
  ELF_PROBLEM_UNREADABLE,      // libelf refused it; `detail` says why
  ELF_PROBLEM_DEBUG_INFO,      // libdw refused its DWARF; `detail` says why
  ELF_PROBLEM_TOO_LARGE,       // over ELF_FILE_MAX bytes
};

// The largest ELF file LOAD reads (it is held in memory whole).
constexpr size_t ELF_FILE_MAX = size_t{256} << 20;

struct ElfFile {
  std::vector<uint8_t> bytes;  // the file; libelf reads it in place
  Elf* elf = nullptr;
  Dwarf* dwarf = nullptr;  // null when the file carries no .debug_info
  uint32_t entry = 0;      // e_entry
  ElfProblem problem = ELF_PROBLEM_NONE;
  std::string detail;  // libelf's or libdw's own words for the last two problems

  ElfFile() = default;
  ElfFile(const ElfFile&) = delete;
  ElfFile& operator=(const ElfFile&) = delete;
  ~ElfFile();
};

// True when `data` begins with the ELF magic bytes 7F 45 4C 46.
bool is_elf_magic(const uint8_t* data, size_t size);

// Reads the whole file into `file.bytes`. Returns 1, or 0 with the problem
// set: ELF_PROBLEM_TARGET_ERROR with -90 (no such file) or -93 (a read
// error) formatted, or ELF_PROBLEM_TOO_LARGE.
int16_t read_elf_bytes(const char* name, ElfFile& file);

// Checks the bytes and opens them with libelf: a 32-bit big-endian 68000
// ET_EXEC file whose headers and sections all lie inside it. Takes e_entry.
// Returns 1, or 0 with the problem set.
int16_t open_elf_program(ElfFile& file);

// Opens the DWARF of an opened file with libdw. A file without a .debug_info
// section leaves `file.dwarf` null and returns 1. Returns 0 with
// ELF_PROBLEM_DEBUG_INFO when libdw refuses what is there.
int16_t open_elf_debug_info(ElfFile& file);

// Sets the problem (and its detail) and returns 0.
int16_t elf_fail(ElfFile& file, ElfProblem problem, const char* detail = "");

// The text LOAD shows after the file's name for a problem ("is truncated.").
std::string elf_problem_text(const ElfFile& file);
