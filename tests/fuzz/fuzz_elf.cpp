// libFuzzer target: any bytes as an ELF program file, read the way LOAD
// reads one (objfiles/elf_program.h), its segments cut into records through
// a transfer buffer, its symbols entered into the real symbol table. The
// file is read three times: whole, for /CODE alone and for /SYMBOLS alone.
// Traps when an invariant LOAD relies on breaks:
//   - the reader fails exactly when it names a problem, and formats one
//     target error exactly when that problem is a target error (an
//     address past FFFFFFH); an error's code or arguments are not as
//     shell/errors.h lists them;
//   - a part read alone is not what the whole reading gives: /CODE fails
//     when the whole reading fails for its segments, and else gives the
//     same segments and start address; /SYMBOLS the same symbols;
//   - every segment lies inside the file and inside the 24-bit address
//     space, and so does the start address;
//   - every block handed over lies in the 24-bit space and holds 1 to 1024
//     bytes, and the blocks are the segments' bytes at their addresses, in
//     order, every one of them;
//   - every symbol has a module and a name, made of the characters a symbol
//     line carries; the symbols come in ascending order of value.
// Sources: objfiles/object_record.cpp objfiles/transfer_buffer.cpp objfiles/symbol_lines.cpp
// Sources: objfiles/elf_file.cpp objfiles/elf_segments.cpp objfiles/elf_modules.cpp objfiles/elf_lines.cpp
// Sources: objfiles/elf_declarations.cpp objfiles/elf_symbols.cpp objfiles/elf_program.cpp
// Sources: tests/fuzz/support/error_record.cpp
// Libraries: kevsymbols kevplatform elfutils
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "objfiles/elf_program.h"
#include "objfiles/symbol_lines.h"
#include "objfiles/transfer_buffer.h"
#include "shell/errors.h"
#include "symbols/symbols.h"
#include "tests/fuzz/support/error_record.h"

namespace {

// Where the blocks handed over have got to in the program's segments.
struct Arrival {
  const ElfProgram* program = nullptr;
  size_t segment = 0;
  uint32_t done = 0;  // bytes of that segment arrived
};

// Each block must be the next bytes of the segments, at their addresses.
int16_t check_block(void* context, uint32_t address, const uint8_t* data, uint16_t count) {
  if (count == 0 || count > TRANSFER_BUFFER_SIZE) __builtin_trap();
  if (address > TARGET_ADDRESS_LIMIT || address + count - 1u > TARGET_ADDRESS_LIMIT) __builtin_trap();
  Arrival& at = *static_cast<Arrival*>(context);
  const std::vector<ElfSegment>& segments = at.program->segments;
  for (uint16_t i = 0; i < count; ++i) {
    if (at.segment >= segments.size()) __builtin_trap();
    const ElfSegment& s = segments[at.segment];
    if (address + i != s.address + at.done || data[i] != at.program->file.bytes[s.offset + at.done])
      __builtin_trap();
    if (++at.done == s.size) {
      ++at.segment;
      at.done = 0;
    }
  }
  return 1;
}

void check_segments(const ElfProgram& program) {
  for (const ElfSegment& s : program.segments) {
    if (s.size == 0 || s.offset + s.size > program.file.bytes.size()) __builtin_trap();
    if (s.address + uint64_t{s.size} - 1 > TARGET_ADDRESS_LIMIT) __builtin_trap();
  }
  if (program.file.entry > TARGET_ADDRESS_LIMIT) __builtin_trap();
  RecordStore store;
  TransferBuffer buffer;
  store.buffer = &buffer;
  store.sink = check_block;
  Arrival arrival;
  arrival.program = &program;
  store.context = &arrival;
  reset_record_store(store);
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
  if (!store_record(store, record) || arrival.segment != program.segments.size()) __builtin_trap();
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

// Reads the parts asked for; checks the answer against the problem and
// the errors formatted.
bool read_program(const uint8_t* data, size_t size, uint8_t parts, ElfProgram& program) {
  program.file.bytes.assign(data, data + size);
  clear_error_record();
  const int16_t ok = read_elf_program(program, parts);
  if (ok != 0 && ok != 1) __builtin_trap();
  if ((ok == 1) != (program.file.problem == ELF_PROBLEM_NONE)) __builtin_trap();
  if ((program.file.problem == ELF_PROBLEM_TARGET_ERROR) != (error_record.count == 1)) __builtin_trap();
  if (error_record.count > 1) __builtin_trap();
  if (!ok && elf_problem_text(program.file).empty()) __builtin_trap();
  return ok == 1;
}

bool same_symbols(const std::vector<ElfSymbol>& a, const std::vector<ElfSymbol>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].full_name != b[i].full_name || a[i].value != b[i].value) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ElfProgram program;
  const bool whole = read_program(data, size, ELF_PART_ALL, program);
  ElfProgram code;
  const bool code_ok = read_program(data, size, ELF_PART_CODE, code);
  if (whole && !code_ok) __builtin_trap();
  if (!code_ok && code.file.problem != program.file.problem) __builtin_trap();
  if (code_ok) {
    if (!code.symbols.empty()) __builtin_trap();
    check_segments(code);
  }
  ElfProgram symbols;
  const bool symbols_ok = read_program(data, size, ELF_PART_SYMBOLS, symbols);
  if (whole && !symbols_ok) __builtin_trap();
  if (symbols_ok && !symbols.segments.empty()) __builtin_trap();
  if (!whole) return 0;
  if (code.file.entry != program.file.entry || code.segments.size() != program.segments.size())
    __builtin_trap();
  for (size_t i = 0; i < code.segments.size(); ++i) {
    const ElfSegment& a = code.segments[i];
    const ElfSegment& b = program.segments[i];
    if (a.address != b.address || a.offset != b.offset || a.size != b.size) __builtin_trap();
  }
  if (!same_symbols(symbols.symbols, program.symbols)) __builtin_trap();
  check_symbols(program);
  return 0;
}
