// LOAD: an optional event file, then an object file of records, symbol
// lines and module lines, or an ELF program (objfiles/elf_load.h); data
// goes into target memory through the transfer buffer, symbols into the
// symbol table.
#include <cstdio>
#include <string>

#include "objfiles/elf_load.h"
#include "objfiles/format_qualifiers.h"
#include "objfiles/load_hooks.h"
#include "objfiles/object_lines.h"
#include "objfiles/objfile_commands.h"
#include "objfiles/record_parsers.h"
#include "objfiles/symbol_lines.h"
#include "objfiles/transfer_buffer.h"
#include "platform/files.h"
#include "shell/address.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/file_names.h"
#include "shell/keys.h"
#include "symbols/symbol_load.h"
#include "target/target_access.h"

LoadHooks load_hooks;

namespace {

struct LoadTarget {
  uint8_t space = SPACE_SP;
};

int16_t write_block(void* context, uint32_t address, const uint8_t* data, uint16_t count) {
  const auto* target = static_cast<const LoadTarget*>(context);
  return write_memory(target->space, address, count, 1, data, true, force_setting) == count ? 1 : 0;
}

// Prints the error a failed step left pending.
void report_pending() {
  if (error_pending()) report_error(0);
}

int16_t aborted() {
  put_text("Aborted Loading\n");
  return 0;
}

// A line longer than any record: the host message naming the file and the
// line, then the target error `code`.
int16_t report_long_line(const std::string& name, const ObjectLine& line, int16_t code) {
  const LongLineMessage message = long_line_message(name, line.number);
  host_message(message.place.c_str(), message.reason.c_str());
  return report_error(code);
}

int16_t load_event_file(const std::string& name) {
  FILE* file = open_host_file(name.c_str(), "r");
  if (!file) return report_error(ERR_FILE_OPEN);
  bool go_on = put_textf("Loading Event File \"%s\"\n", name.c_str()) != 0;
  ObjectLine line;
  LineRead read = LineRead::got_line;
  while (go_on) {
    if (!output_key_check(true)) {
      go_on = false;
      break;
    }
    read = read_object_line(file, line);
    if (read != LineRead::got_line) break;
    if (line.c_str()[0] == '&' && load_hooks.event_line && !load_hooks.event_line(line.c_str()))
      report_pending();
  }
  const bool read_failed = std::ferror(file) != 0;
  const bool closed = std::fclose(file) == 0;
  if (!go_on) return aborted();
  if (read == LineRead::too_long) return report_long_line(name, line, ERR_FILE_READ);
  if (read_failed) return report_error(ERR_FILE_READ);
  if (!closed) return report_error(ERR_FILE_CLOSE);
  return 1;
}

int16_t load_object_file(const std::string& name, uint16_t format, uint8_t parts, RecordStore& store) {
  FILE* file = open_host_file(name.c_str(), "r");
  if (!file) return report_error(ERR_FILE_OPEN);
  bool ok = put_textf("Loading Object File \"%s\"\n", name.c_str()) != 0;
  bool user_stopped = !ok;
  bool handled = false;
  bool at_end = false;
  SymbolLineReader symbols;
  symbols.sink = enter_symbol_into_table;
  IntelSegmentState segments;
  ObjectLine line;
  ObjectRecord record;
  while (ok) {
    if (!output_key_check(true)) {
      ok = false;
      user_stopped = true;
      break;
    }
    const LineRead read = read_object_line(file, line);
    if (read == LineRead::too_long) {
      // Never skipped in silence: what came before goes to the target,
      // then the line is named and loading stops.
      if (!flush_record_store(store)) report_pending();
      report_long_line(name, line, ERR_ILLEGAL_RECORD);
      ok = false;
      break;
    }
    if (read == LineRead::end_of_file) {
      at_end = true;
      break;
    }
    const char* text = line.c_str();
    if (text[0] == ' ' || text[0] == '\t') {
      handled = true;
      if ((parts & LOAD_PART_SYMBOLS) && !read_symbol_line(symbols, text)) {
        report_pending();
        // What was gathered before the failing line still goes to the target.
        if (!flush_record_store(store)) report_pending();
        ok = false;
      }
    } else if (text[0] == '$') {
      handled = true;
      read_module_line(symbols, text);
    } else if (text[0] == '&' && load_hooks.event_line) {
      // An event definition line, as in an event file.
      handled = true;
      if (!load_hooks.event_line(text)) report_pending();
    } else if (starts_record(format, text)) {
      handled = true;
      if (!(parts & LOAD_PART_CODE)) continue;
      parse_record(format, text, record, segments);
      if (!store_record(store, record)) {
        report_pending();
        ok = false;
      }
    }
  }
  if (user_stopped) {
    if (!flush_record_store(store)) report_pending();
    aborted();
  } else if (ok && at_end && std::ferror(file)) {
    // A read error is no end of file: keep what came before, then say so.
    if (!flush_record_store(store)) report_pending();
    report_error(ERR_FILE_READ);
    ok = false;
  } else if (ok && at_end) {
    if (!handled) {
      report_error(ERR_DOWNLOAD);
      ok = false;
    } else {
      ObjectRecord end;
      end.kind = RECORD_END_OF_INPUT;
      if (!store_record(store, end)) {
        report_pending();
        ok = false;
      }
    }
  }
  if (std::fclose(file) != 0 && ok) {
    report_error(ERR_FILE_CLOSE);
    ok = false;
  }
  return ok ? 1 : 0;
}

}  // namespace

int16_t load_command(int16_t count, char** words) {
  ObjectCommandOptions options;
  if (!read_format_qualifiers(count, words, true, options))
    return report_qualifier_error(count, words, options.unknown_at);
  std::string names[2];
  int16_t named = 0;
  for (int16_t i = options.first_argument; i < count; ++named) {
    if (named == 2) return report_error(ERR_SYNTAX);
    i = read_file_name(count, words, i, names[named]);
  }
  if (named == 0) return report_error(ERR_SYNTAX);
  const std::string object_name = object_file_name(names[0].c_str(), ".abs");
  const std::string event_name = named == 2 ? object_file_name(names[1].c_str(), ".evt") : "";

  LoadTarget target;
  target.space = resolve_space(SPACE_P);
  RecordStore store;
  store.sink = write_block;
  store.context = &target;
  reset_record_store(store);
  begin_symbol_load(options.fast);

  int16_t ok = 1;
  if (!event_name.empty()) ok = load_event_file(event_name);
  if (ok && !object_name.empty())
    ok = file_is_elf(object_name.c_str())
             ? load_elf_object(object_name, options.parts, store)
             : load_object_file(object_name, options.format, options.parts, store);
  end_symbol_load();
  if (!ok) return 0;

  std::string text = "Completed Loading";
  bool pc_set = true;
  if (store.start_seen) {
    std::string address;
    format_address(address, store.start_address, target.space);
    text += ". Start Address: ";
    text += address;
    // A failure of the PC write shows its error before the completion line.
    pc_set = write_pc(store.start_address);
  }
  text += '\n';
  put_text(text.c_str());
  return pc_set ? 1 : 0;
}
