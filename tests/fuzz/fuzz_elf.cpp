// libFuzzer target: any bytes as an ELF program file, read the way LOAD
// reads one (objfiles/elf_program.h), its segments cut into records through
// a transfer buffer, its symbols entered into the real symbol table. Traps
// when an invariant LOAD relies on breaks:
//   - the reader fails exactly when it names a problem;
//   - every segment lies inside the file and inside the 24-bit address
//     space, and so does the start address;
//   - every block handed over lies in the 24-bit space and holds 1 to 1024
//     bytes, and the segments' bytes all arrive;
//   - every symbol has a module and a name, made of the characters a symbol
//     line carries; the symbols come in ascending order of value.
// Sources: objfiles/object_record.cpp objfiles/transfer_buffer.cpp objfiles/symbol_lines.cpp
// Sources: objfiles/elf_file.cpp objfiles/elf_segments.cpp objfiles/elf_modules.cpp objfiles/elf_lines.cpp
// Sources: objfiles/elf_declarations.cpp objfiles/elf_symbols.cpp objfiles/elf_program.cpp
// Libraries: kevsymbols kevplatform elfutils
#include <cstdint>
#include <cstring>

#include "objfiles/elf_program.h"
#include "objfiles/symbol_lines.h"
#include "objfiles/transfer_buffer.h"
#include "shell/errors.h"
#include "symbols/symbols.h"

// The fuzzer links the object file layer alone; errors are only counted.
int16_t format_error(int16_t) { return 0; }
int16_t format_error(int16_t, const char*) { return 0; }
int16_t format_error(int16_t, const char*, const char*) { return 0; }
int16_t format_error_address(int16_t, uint32_t) { return 0; }
int16_t format_error_address(int16_t, uint32_t, uint16_t) { return 0; }

namespace {

uint64_t bytes_arrived = 0;

int16_t check_block(void*, uint32_t address, const uint8_t*, uint16_t count) {
  if (count == 0 || count > TRANSFER_BUFFER_SIZE) __builtin_trap();
  if (address > TARGET_ADDRESS_LIMIT || address + count - 1u > TARGET_ADDRESS_LIMIT) __builtin_trap();
  bytes_arrived += count;
  return 1;
}

void check_segments(const ElfProgram& program) {
  uint64_t total = 0;
  for (const ElfSegment& s : program.segments) {
    if (s.size == 0 || s.offset + s.size > program.file.bytes.size()) __builtin_trap();
    if (s.address + uint64_t{s.size} - 1 > TARGET_ADDRESS_LIMIT) __builtin_trap();
    total += s.size;
  }
  if (program.file.entry > TARGET_ADDRESS_LIMIT) __builtin_trap();
  RecordStore store;
  TransferBuffer buffer;
  store.buffer = &buffer;
  store.sink = check_block;
  reset_record_store(store);
  bytes_arrived = 0;
  ObjectRecord record;
  for (const ElfSegment& s : program.segments) {
    for (uint32_t done = 0; done < s.size;) {
      const uint16_t n = elf_segment_record(program.file, s, done, record);
      if (n == 0 || n > RECORD_DATA_MAX) __builtin_trap();
      done += n;
      if (!store_record(store, record)) __builtin_trap();
    }
  }
  record.kind = RECORD_END_OF_INPUT;
  if (!store_record(store, record) || bytes_arrived != total) __builtin_trap();
}

void check_symbol(const ElfSymbol& symbol) {
  const char* name = symbol.full_name.c_str();
  const char* dot = std::strchr(name, '.');
  if (!dot || dot == name || dot[1] == '\0') __builtin_trap();
  for (const char* p = name; *p; ++p)
    if (!is_symbol_name_char(*p)) __builtin_trap();
}

void check_symbols(const ElfProgram& program) {
  clear_symbol_table();
  begin_symbol_load(false);
  for (size_t i = 0; i < program.symbols.size(); ++i) {
    check_symbol(program.symbols[i]);
    if (i > 0 && program.symbols[i].value < program.symbols[i - 1].value) __builtin_trap();
    if (!enter_loaded_symbol(program.symbols[i].full_name.c_str(), program.symbols[i].value)) break;
  }
  end_symbol_load();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ElfProgram program;
  program.file.bytes.assign(data, data + size);
  const int16_t ok = read_elf_program(program, ELF_PART_ALL);
  if ((ok != 0) != (program.file.problem == ELF_PROBLEM_NONE)) __builtin_trap();
  if (!ok) return 0;
  check_segments(program);
  check_symbols(program);
  return 0;
}
