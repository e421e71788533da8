// libFuzzer target: any bytes as an object file, read line by line in each
// of the three formats the way LOAD reads them, with the symbol lines going
// into the real symbol table. Traps when
//   - a line handed over is longer than OBJECT_LINE_MAX;
//   - a parsed record holds more than RECORD_DATA_MAX bytes;
//   - a block handed to the target is empty, holds more than 1024 bytes or
//     does not lie inside the 24-bit address space;
//   - the blocks handed over, taken together, are not exactly the bytes of
//     the data records that were stored (the transfer buffer lost, moved or
//     invented a byte);
//   - a symbol arrives without a name;
//   - a data record, written back by SAVE's writer in its own format and
//     read again, does not give the same bytes at the same addresses;
//   - an error is formatted with a code or arguments shell/errors.h does
//     not list (support/error_record.cpp).
// Sources: objfiles/object_record.cpp objfiles/record_parsers.cpp objfiles/record_writers.cpp
// Sources: objfiles/transfer_buffer.cpp objfiles/symbol_lines.cpp objfiles/object_lines.cpp
// Sources: tests/fuzz/support/error_record.cpp
// Libraries: kevsymbols
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objfiles/object_lines.h"
#include "objfiles/record_parsers.h"
#include "objfiles/record_writers.h"
#include "objfiles/symbol_lines.h"
#include "objfiles/transfer_buffer.h"
#include "symbols/symbols.h"
#include "tests/fuzz/support/object_text.h"

namespace {

fuzz::ByteMap handed_over;

int16_t check_block(void*, uint32_t address, const uint8_t* data, uint16_t count) {
  if (count == 0 || count > TRANSFER_BUFFER_SIZE) __builtin_trap();
  if (address > TARGET_ADDRESS_LIMIT || address + count - 1u > TARGET_ADDRESS_LIMIT) __builtin_trap();
  for (uint16_t i = 0; i < count; ++i) handed_over[address + i] = data[i];
  return 1;
}

int16_t check_symbol(void*, const char* full_name, uint32_t value) {
  const char* dot = std::strchr(full_name, '.');
  if (!dot || dot[1] == '\0') __builtin_trap();
  return enter_loaded_symbol(full_name, value);
}

// SAVE's writer on one parsed data record, then the reader on what it wrote.
void check_round_trip(uint16_t format, const ObjectRecord& record) {
  if (record.kind != RECORD_DATA || record.count == 0 || record.segmented) return;
  RecordWriter writer;
  writer.format = format;
  writer.width_code = record.width_code;
  std::string text;
  if (!format_record_line(writer, record, text)) __builtin_trap();
  fuzz::ByteMap expected;
  fuzz::add_record_bytes(expected, record);
  if (fuzz::parse_text(format, text).bytes != expected) __builtin_trap();
}

void read_as(uint16_t format, const uint8_t* data, size_t size) {
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!file) return;
  clear_symbol_table();
  begin_symbol_load(false);
  handed_over.clear();
  fuzz::ByteMap stored;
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
  while (fuzz::next_object_line(file, line)) {
    const char* text = line.c_str();
    if (std::strlen(text) > OBJECT_LINE_MAX) __builtin_trap();
    if (text[0] == ' ' || text[0] == '\t') {
      if (!read_symbol_line(symbols, text)) break;
    } else if (text[0] == '$') {
      read_module_line(symbols, text);
    } else if (starts_record(format, text)) {
      parse_record(format, text, record, segments);
      if (record.count > RECORD_DATA_MAX) __builtin_trap();
      check_round_trip(format, record);
      if (!store_record(store, record)) break;
      if (record.kind == RECORD_DATA) fuzz::add_record_bytes(stored, record);
    }
  }
  record.kind = RECORD_END_OF_INPUT;
  store_record(store, record);
  end_symbol_load();
  std::fclose(file);
  if (handed_over != stored) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint16_t format : {FORMAT_MOTOROLA, FORMAT_INTEL, FORMAT_DUMP}) read_as(format, data, size);
  return 0;
}
