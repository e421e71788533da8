// VERIFY: an object file compared with target memory, one line per byte
// that differs.
#include <array>
#include <cstdio>
#include <string>

#include "objfiles/format_qualifiers.h"
#include "objfiles/object_lines.h"
#include "objfiles/objfile_commands.h"
#include "objfiles/record_parsers.h"
#include "objfiles/transfer_buffer.h"
#include "platform/files.h"
#include "shell/address.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/file_names.h"
#include "target/target_access.h"

namespace {

// Compares an object file with target memory block by block. verify_command parses each record
// line and passes it to store_record, which gathers contiguous bytes and hands each block to
// compare_block through the sink pointer. VerifyTarget is the sink's context: it takes the address
// space in and brings back whether the user stopped the listing, which decides if a failure is
// reported.
struct VerifyTarget {
  uint8_t space = SPACE_SP;
  bool stopped = false;  // the user stopped the listing
};

int16_t compare_block(void* context, uint32_t address, const uint8_t* data, uint16_t count) {
  auto* target = static_cast<VerifyTarget*>(context);
  std::array<uint8_t, TRANSFER_BUFFER_SIZE> memory{};
  // The local array is large enough because a block never exceeds the transfer buffer it was
  // gathered in. After a short read, the bytes that did arrive are still compared before 0 is
  // returned.
  const uint32_t got = read_memory(target->space, address, count, 1, memory.data(), force_setting);
  std::string where;
  for (uint32_t i = 0; i < got && i < count; ++i) {
    if (memory[i] == data[i]) continue;
    format_address(where, address + i, target->space);
    if (!put_textf("%s   %02X    %02X\n", where.c_str(), data[i], memory[i])) {
      target->stopped = true;
      return 0;
    }
  }
  return got >= count ? 1 : 0;
}

}  // namespace

int16_t verify_command(int16_t count, char** words) {
  ObjectCommandOptions options;
  if (!read_format_qualifiers(count, words, false, options))
    return report_qualifier_error(count, words, options.unknown_at);
  std::string typed;
  // The file name must use up the remaining words; anything behind it is a syntax error.
  if (options.first_argument >= count || read_file_name(count, words, options.first_argument, typed) != count)
    return report_error(ERR_SYNTAX);
  const std::string name = object_file_name(typed.c_str(), ".abs");
  FILE* file = open_host_file(name.c_str(), "r");
  if (!file) return report_error(ERR_FILE_OPEN);

  VerifyTarget target;
  target.space = resolve_space(SPACE_P);
  RecordStore store;
  store.sink = compare_block;
  store.context = &target;
  reset_record_store(store);
  IntelSegmentState segments;
  ObjectLine line;
  ObjectRecord record;
  bool ok = put_text(" Address   File Memory\n") != 0;
  // A stop during the heading counts as a user stop too: the loop is skipped, the file is still
  // closed and no error is reported.
  target.stopped = !ok;
  bool handled = false;
  bool too_long = false;
  while (ok) {
    const LineRead read = read_object_line(file, line);
    if (read == LineRead::end_of_file) break;
    if (read == LineRead::too_long) {
      // The blocks before it are compared, then the line is named.
      too_long = true;
      ok = flush_record_store(store) != 0;
      break;
    }
    // Lines that cannot start a record are passed over and leave handled false.
    if (!starts_record(options.format, line.c_str())) continue;
    handled = true;
    parse_record(options.format, line.c_str(), record, segments);
    ok = store_record(store, record) != 0;
  }
  // This applies only if the flush before the long line succeeded; otherwise the outcome of that
  // flush stands.
  if (ok && too_long) {
    const LongLineMessage message = long_line_message(name, line.number);
    host_message(message.place.c_str(), message.reason.c_str());
    format_error(ERR_ILLEGAL_RECORD);
    ok = false;
  } else if (ok && std::ferror(file)) {
    format_error(ERR_FILE_READ);
    ok = false;
  } else if (ok) {
    // A file without a single record line is an error, not an empty match.
    if (!handled) {
      format_error(ERR_DOWNLOAD);
      ok = false;
    } else {
      // Flushes the last block, which would otherwise go uncompared when the file has no end
      // record. Only the kind matters for this call.
      record.kind = RECORD_END_OF_INPUT;
      ok = store_record(store, record) != 0;
    }
  }
  // Closing comes before the reports so that every path releases the file; a close error is
  // reported only if nothing failed earlier.
  const bool closed = std::fclose(file) == 0;
  if (!ok) {
    if (!target.stopped && error_pending()) report_error(0);
    return 0;
  }
  if (!closed) return report_error(ERR_FILE_CLOSE);
  // Differing bytes are listed but do not count as failure.
  return 1;
}
