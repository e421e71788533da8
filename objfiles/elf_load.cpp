// Loading an ELF program into the target and the symbol table.
#include "objfiles/elf_load.h"

#include <array>
#include <cstdio>

#include "objfiles/elf_program.h"
#include "objfiles/format_qualifiers.h"
#include "platform/files.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/keys.h"
#include "symbols/symbol_load.h"

// LOAD hands its /CODE and /SYMBOLS choice over as it is.
static_assert(int{ELF_PART_CODE} == int{LOAD_PART_CODE} && int{ELF_PART_SYMBOLS} == int{LOAD_PART_SYMBOLS});

namespace {

// Returns 0 in either case, so that a failing caller can report and return in one statement. With
// no error pending it prints nothing.
int16_t report_pending() {
  if (error_pending()) report_error(0);
  return 0;
}

// Writes out what was gathered, then says so.
int16_t aborted(RecordStore& store) {
  if (!flush_record_store(store)) report_pending();
  put_text("Aborted Loading\n");
  return 0;
}

int16_t report_problem(const std::string& name, const ElfFile& file) {
  // The target error was formatted where it happened and is still pending; the other problems are
  // worded from `file`.
  if (file.problem == ELF_PROBLEM_TARGET_ERROR) return report_pending();
  const std::string what = "ELF file \"" + name + "\"";
  host_message(what.c_str(), elf_problem_text(file).c_str());
  return 0;
}

int16_t store_segments(const ElfProgram& program, RecordStore& store) {
  ObjectRecord record;
  for (const ElfSegment& segment : program.segments) {
    // `done` grows by what each record took. The last record takes just the remainder, so `done`
    // ends exactly at the segment's size.
    for (uint32_t done = 0; done < segment.size;) {
      // Asked before every record, so a long load can be stopped between two of them; the records
      // already stored are then flushed by aborted.
      if (!output_key_check(true)) return aborted(store);
      done += elf_segment_record(program.file, segment, done, record);
      if (!store_record(store, record)) return report_pending();
    }
  }
  // Clears the data and count left from the last segment record. The start address follows all the
  // data, and the end record comes last.
  record = ObjectRecord{};
  record.kind = RECORD_START;
  record.address = program.file.entry;
  if (!store_record(store, record)) return report_pending();
  record.kind = RECORD_END_OF_INPUT;
  if (!store_record(store, record)) return report_pending();
  return 1;
}

int16_t enter_symbols(const ElfProgram& program, RecordStore& store) {
  for (const ElfSymbol& symbol : program.symbols) {
    if (!output_key_check(true)) return aborted(store);
    if (!enter_loaded_symbol(symbol.full_name.c_str(), symbol.value)) return report_pending();
  }
  return 1;
}

}  // namespace

bool file_is_elf(const char* name) {
  FILE* f = open_host_file(name, "rb");
  if (!f) return false;
  std::array<uint8_t, 4> head{};
  const size_t n = std::fread(head.data(), 1, head.size(), f);
  std::fclose(f);
  // A file shorter than four bytes gives a smaller `n`, which is_elf_magic turns down.
  return is_elf_magic(head.data(), n);
}

int16_t load_elf_object(const std::string& name, uint8_t parts, RecordStore& store) {
  ElfProgram program;
  // Reading comes before the "Loading" line, so a file that cannot be opened shows only its error.
  if (!read_elf_bytes(name.c_str(), program.file)) return report_problem(name, program.file);
  if (!put_textf("Loading Object File \"%s\"\n", name.c_str())) return aborted(store);
  if (!read_elf_program(program, parts)) return report_problem(name, program.file);
  // store_segments and enter_symbols report their own failures and aborts, so only the 0 is passed
  // on. Symbols are entered only after all the code was stored.
  if ((parts & ELF_PART_CODE) && !store_segments(program, store)) return 0;
  if ((parts & ELF_PART_SYMBOLS) && !enter_symbols(program, store)) return 0;
  return 1;
}
