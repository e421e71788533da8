// libFuzzer target: any bytes as an object file, read line by line in each
// of the three formats the way LOAD reads them, with the symbol lines going
// into the real symbol table. Checks the invariants LOAD relies on: every
// block handed over lies inside the 24-bit address space and holds 1 to
// 1024 bytes, and no symbol arrives without a name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "objfiles/object_lines.h"
#include "objfiles/record_parsers.h"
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

int16_t check_block(void*, uint32_t address, const uint8_t*, uint16_t count) {
  if (count == 0 || count > TRANSFER_BUFFER_SIZE) __builtin_trap();
  if (address > TARGET_ADDRESS_LIMIT || address + count - 1u > TARGET_ADDRESS_LIMIT) __builtin_trap();
  return 1;
}

int16_t check_symbol(void*, const char* full_name, uint32_t value) {
  const char* dot = std::strchr(full_name, '.');
  if (!dot || dot[1] == '\0') __builtin_trap();
  return enter_loaded_symbol(full_name, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint16_t format : {FORMAT_MOTOROLA, FORMAT_INTEL, FORMAT_DUMP}) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!file) return 0;
    clear_symbol_table();
    begin_symbol_load(false);
    RecordStore store;
    TransferBuffer buffer;
    store.buffer = &buffer;
    store.sink = check_block;
    reset_record_store(store);
    SymbolLineReader symbols;
    symbols.sink = check_symbol;
    IntelSegmentState segments;
    ObjectLine line;
    ObjectRecord record;
    while (read_object_line(file, line) == LineRead::got_line) {
      const char* text = line.c_str();
      if (std::strlen(text) > OBJECT_LINE_MAX) __builtin_trap();
      if (text[0] == ' ' || text[0] == '\t') {
        if (!read_symbol_line(symbols, text)) break;
      } else if (text[0] == '$') {
        read_module_line(symbols, text);
      } else if (starts_record(format, text)) {
        parse_record(format, text, record, segments);
        if (record.count > RECORD_DATA_MAX) __builtin_trap();
        if (!store_record(store, record)) break;
      }
    }
    record.kind = RECORD_END_OF_INPUT;
    store_record(store, record);
    end_symbol_load();
    std::fclose(file);
  }
  return 0;
}
