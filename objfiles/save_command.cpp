// SAVE: a range of target memory into an object file, 1024 bytes per board
// transfer and 16 bytes per record.
#include <algorithm>
#include <cstdio>
#include <string>

#include "objfiles/format_qualifiers.h"
#include "objfiles/object_lines.h"
#include "objfiles/objfile_commands.h"
#include "objfiles/record_writers.h"
#include "objfiles/transfer_buffer.h"
#include "platform/files.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/file_names.h"
#include "shell/keys.h"
#include "shell/values.h"
#include "target/target_access.h"

namespace {

constexpr uint16_t BYTES_PER_RECORD = 16;

struct SaveRange {
  uint32_t start = 0;
  uint8_t space = SPACE_SP;
  uint32_t end = 0;
  uint32_t entry = 0;
};

// start, end or +length, and the optional entry address.
int16_t read_range(char** args, int16_t count, SaveRange& range) {
  if (!parse_program_address(args[1], range.start, range.space)) return report_error(0);
  if (args[2][0] == '+') {
    uint32_t length = 0;
    // A decimal count of bytes, read with its "+" so that an error names the
    // word as typed.
    if (!parse_decimal(args[2], length)) return report_error(0);
    // A length that would run past the top of the 24-bit address space (or
    // an empty one) is refused rather than wrapped round to address 0.
    if (length == 0 || length - 1 > TARGET_ADDRESS_LIMIT - range.start)
      return report_error(ERR_GREATER, args[1], args[2]);
    range.end = range.start + length - 1;
  } else {
    uint8_t space = 0;
    if (!parse_address(args[2], range.end, space)) return report_error(0);
  }
  if (range.start > range.end) return report_error(ERR_GREATER, args[1], args[2]);
  range.entry = range.start;
  if (count == 4) {
    uint8_t space = 0;
    if (!parse_address(args[3], range.entry, space)) return report_error(0);
  }
  return 1;
}

// Writes the line of one record, if its format makes one.
bool put_record(FILE* file, RecordWriter& writer, const ObjectRecord& record, std::string& line) {
  if (!format_record_line(writer, record, line)) return true;
  return std::fputs(line.c_str(), file) != EOF;
}

enum class SaveResult { done, write_failed, read_failed, aborted };

SaveResult write_object(FILE* file, const std::string& name, uint16_t format, const SaveRange& range) {
  RecordWriter writer;
  writer.format = format;
  // The end line carries the entry address in the same field width as the
  // data, so the width must hold the entry address as well.
  writer.width_code = address_width_code(std::max(range.end, range.entry));
  writer.entry = range.start;
  std::string line;
  if (!put_record(file, writer, header_record(name.c_str()), line)) return SaveResult::write_failed;

  ObjectRecord record;
  record.kind = RECORD_DATA;
  TransferBuffer& buffer = transfer_buffer;
  for (uint32_t at = range.start; at <= range.end;) {
    const uint32_t step = std::min<uint32_t>(TRANSFER_BUFFER_SIZE, range.end - at + 1);
    buffer.start = at;
    buffer.count =
        static_cast<uint16_t>(read_memory(range.space, at, step, 1, buffer.data.data(), force_setting));
    for (uint16_t offset = 0; offset < buffer.count;
         offset = static_cast<uint16_t>(offset + BYTES_PER_RECORD)) {
      record.address = at + offset;
      record.count = std::min<uint16_t>(BYTES_PER_RECORD, static_cast<uint16_t>(buffer.count - offset));
      std::copy_n(buffer.data.begin() + offset, record.count, record.data.begin());
      if (!put_record(file, writer, record, line)) return SaveResult::write_failed;
    }
    if (buffer.count < step) return SaveResult::read_failed;
    at += step;
    if (!output_key_check(true)) return SaveResult::aborted;
  }

  ObjectRecord start;
  start.kind = RECORD_START;
  start.address = range.entry;
  ObjectRecord end;
  end.kind = RECORD_END;
  if (!put_record(file, writer, start, line) || !put_record(file, writer, end, line))
    return SaveResult::write_failed;
  if (std::fflush(file) != 0 || std::ferror(file)) return SaveResult::write_failed;
  return SaveResult::done;
}

}  // namespace

int16_t save_command(int16_t count, char** words) {
  ObjectCommandOptions options;
  if (!read_format_qualifiers(count, words, false, options))
    return report_qualifier_error(count, words, options.unknown_at);
  if (options.first_argument >= count) return report_error(ERR_SYNTAX);
  std::string typed;
  const int16_t after_name = read_file_name(count, words, options.first_argument, typed);
  // The range words as read_range takes them: args[0] stands for the file name.
  const int16_t args = static_cast<int16_t>(count - after_name + 1);
  if (args < 3 || args > 4) return report_error(ERR_SYNTAX);
  char** arg = words + after_name - 1;
  SaveRange range;
  if (!read_range(arg, args, range)) return 0;
  const std::string name = object_file_name(typed.c_str(), ".abs");

  // A new file beside the old one takes its name only once it is written
  // and closed, so a failed write never destroys the file it would replace.
  FileReplacement replacement;
  FILE* file = open_replacement(host_path(name.c_str()).c_str(), "w", replacement);
  if (!file) return report_error(ERR_FILE_OPEN);
  // ESC while the first message shows stops the command there, as it would
  // at the first check after a step.
  const SaveResult result = put_textf("Saving Memory to Object File \"%s\"\n", name.c_str())
                                ? write_object(file, name, options.format, range)
                                : SaveResult::aborted;
  if (result == SaveResult::write_failed) {
    discard_replacement(replacement);
    return report_error(ERR_FILE_WRITE);
  }
  // After a read failure or an abort the partly written file stays on disk,
  // holding what was read.
  const bool closed = commit_replacement(replacement) != 0;
  switch (result) {
    case SaveResult::read_failed: return report_error(0);
    case SaveResult::aborted: put_text("Aborted Saving\n"); return 0;
    default: break;
  }
  if (!closed) return report_error(ERR_FILE_CLOSE);
  put_text("Completed Saving\n");
  return 1;
}
