// libFuzzer target for the round trip of SAVE and LOAD: the input gives a
// format, a start and an entry address, the bytes of one record, a file
// name and the memory contents; the records are written the way SAVE writes
// them (objfiles/record_writers) and the text is read back the way LOAD
// reads it (object lines, record parsers, transfer buffer). Traps when
//   - a written line is longer than the reader takes, or does not end in a
//     line feed;
//   - LOAD stops with an error on what SAVE wrote;
//   - the bytes read back differ from the memory saved, in value, address
//     or number;
//   - the start address read back is not the entry address (S-records and
//     Intel; DUMP lines carry none);
//   - an error is formatted with a code or arguments shell/errors.h does
//     not list.
// Input: byte 0 the format, 1-3 the start, 4-6 the entry address, 7 the
// bytes per record, 8 the name's length, then the name and the memory.
// Sources: objfiles/object_record.cpp objfiles/record_parsers.cpp objfiles/record_writers.cpp
// Sources: objfiles/transfer_buffer.cpp objfiles/object_lines.cpp tests/fuzz/support/error_record.cpp
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "objfiles/object_lines.h"
#include "objfiles/record_parsers.h"
#include "objfiles/record_writers.h"
#include "objfiles/transfer_buffer.h"
#include "tests/fuzz/support/object_text.h"

namespace {

constexpr size_t HEAD = 9;

// Readers whose Intel state knows extended linear addresses (04 records)
// read Intel files above FFFFH; with the older 16-bit state, data and entry
// addresses of an Intel file are held below 10000H.
template <typename State>
constexpr bool has_linear_address = requires(State s) {
  s.upper;
};
constexpr bool INTEL_ABOVE_64K = has_linear_address<IntelSegmentState>;

fuzz::ByteMap handed_over;

int16_t take_block(void*, uint32_t address, const uint8_t* data, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) handed_over[address + i] = data[i];
  return 1;
}

// The most data bytes a record of `format` can carry in one line the reader
// takes whole, at the address width of `width_code`.
uint16_t longest_record(uint16_t format, uint8_t width_code) {
  size_t most = RECORD_DATA_MAX;
  if (format == FORMAT_MOTOROLA) {
    const size_t digits = width_code <= 1 ? 4 : width_code <= 3 ? 6 : 8;
    most = std::min(most, 255 - digits / 2 - 1);                // the byte count field
    most = std::min(most, (OBJECT_LINE_MAX - 6 - digits) / 2);  // "S1", count, address, checksum
  } else if (format == FORMAT_INTEL) {
    most = std::min(most, (OBJECT_LINE_MAX - 11) / 2);
  } else {
    most = std::min(most, (OBJECT_LINE_MAX - 9) / 3);  // the 9 address columns, " XX" per byte
  }
  return static_cast<uint16_t>(most);
}

// The longest file name whose S0 header line the reader takes whole ("S0",
// the count, the address 0000, two digits a character and the checksum):
// all of HEADER_NAME_MAX when lines of 514 characters are read.
constexpr size_t NAME_MAX_READ = std::min<size_t>(HEADER_NAME_MAX, (OBJECT_LINE_MAX - 10) / 2);

uint32_t address_at(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }

// Writes one record as SAVE does, checking every line.
void put(RecordWriter& writer, const ObjectRecord& record, std::string& text) {
  std::string lines;
  if (!format_record_line(writer, record, lines)) return;
  size_t start = 0;
  while (start < lines.size()) {
    const size_t end = lines.find('\n', start);
    if (end == std::string::npos || end - start > OBJECT_LINE_MAX) __builtin_trap();
    start = end + 1;
  }
  text += lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HEAD) return 0;
  static const uint16_t formats[] = {FORMAT_MOTOROLA, FORMAT_INTEL, FORMAT_DUMP};
  const uint16_t format = formats[data[0] % 3];
  uint32_t start = address_at(data + 1);
  uint32_t entry = address_at(data + 4);
  const size_t name_length = std::min<size_t>(data[8] % (NAME_MAX_READ + 1), size - HEAD);
  const std::string name(reinterpret_cast<const char*>(data + HEAD), name_length);
  const uint8_t* memory = data + HEAD + name_length;
  uint32_t length = static_cast<uint32_t>(size - HEAD - name_length);
  if (format == FORMAT_INTEL && !INTEL_ABOVE_64K) {
    start &= 0xFFFF;
    entry &= 0xFFFF;
    length = std::min<uint32_t>(length, 0x10000 - start);
  }
  length = std::min<uint32_t>(length, TARGET_ADDRESS_LIMIT + 1 - start);
  if (length == 0) return 0;
  const uint32_t end = start + length - 1;

  // SAVE: the header, the data in transfers of 1024 bytes cut into records,
  // the start record and the end record.
  RecordWriter writer;
  writer.format = format;
  writer.width_code = address_width_code(std::max(end, entry));
  writer.entry = start;
  const uint16_t per_record = static_cast<uint16_t>(1 + data[7] % longest_record(format, writer.width_code));
  std::string text;
  put(writer, header_record(name.c_str()), text);
  ObjectRecord record;
  record.kind = RECORD_DATA;
  for (uint32_t at = start; at <= end; at += TRANSFER_BUFFER_SIZE) {
    const uint32_t step = std::min<uint32_t>(TRANSFER_BUFFER_SIZE, end - at + 1);
    for (uint32_t offset = 0; offset < step; offset += per_record) {
      record.address = at + offset;
      record.count = static_cast<uint16_t>(std::min<uint32_t>(per_record, step - offset));
      std::copy_n(memory + (at - start) + offset, record.count, record.data.begin());
      put(writer, record, text);
    }
  }
  ObjectRecord start_record;
  start_record.kind = RECORD_START;
  start_record.address = entry;
  put(writer, start_record, text);
  ObjectRecord end_record;
  end_record.kind = RECORD_END;
  put(writer, end_record, text);

  // LOAD.
  FILE* file = fmemopen(text.data(), text.size(), "r");
  if (!file) return 0;
  handed_over.clear();
  RecordStore store;
  TransferBuffer buffer;
  store.buffer = &buffer;
  store.sink = take_block;
  reset_record_store(store);
  IntelSegmentState segments;
  ObjectLine line;
  while (fuzz::next_object_line(file, line)) {
    if (!starts_record(format, line.c_str())) __builtin_trap();  // SAVE writes records only
    parse_record(format, line.c_str(), record, segments);
    if (!store_record(store, record)) __builtin_trap();
  }
  std::fclose(file);
  record.kind = RECORD_END_OF_INPUT;
  if (!store_record(store, record)) __builtin_trap();

  if (handed_over.size() != length) __builtin_trap();
  uint32_t at = start;
  for (const auto& [address, byte] : handed_over) {
    if (address != at || byte != memory[at - start]) __builtin_trap();
    ++at;
  }
  if (format != FORMAT_DUMP && (!store.start_seen || store.start_address != entry)) __builtin_trap();
  return 0;
}
