// libFuzzer target: any bytes as a macro file, read the way MLoad reads
// it. Traps when the macro list that comes out breaks what a call and
// MShow rely on:
//   - more macros than the table holds, or a name index that disagrees
//     with the list; more macros than the report says were loaded, or a
//     full table reported with room left in it;
//   - a name that is empty, longer than 39 characters, not in upper case or
//     holding a blank;
//   - a body of 5000 bytes or more (with its terminator), one that does not
//     end with a CR, one that holds an LF, a NUL or a Ctrl-Z, or one with a
//     blank line in it (such a line ends a body);
//   - the report, shown, gives another number of messages than it counts;
// and on the round trip through MSAve's writer:
//   - the written file is not the records "MACRO name", the body's lines and
//     an empty line, in list order;
//   - reading it back does not load every macro, with no record dropped, or
//     does not give the same macros in reverse order;
//   - writing that list and reading it again does not give the first list
//     in its own order, or writing it then gives other bytes than the first
//     file.
// Sources: language/macro_file.cpp language/macros.cpp shell/tokenizer.cpp shell/state.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "language/macro_file.h"
#include "language/macros.h"
#include "shell/errors.h"

// The fuzzer links the macro list and its file alone: what
// report_macro_file shows is counted, not shown.
namespace {
int errors_shown = 0;
int messages_shown = 0;
}  // namespace

int16_t host_error(int16_t tag, int16_t kind) {
  if (tag != HERR_TAG || (kind != HERR_SIZE_OVER && kind != HERR_NOT_ENOUGH_MEMORY)) __builtin_trap();
  ++errors_shown;
  return 0;
}
int16_t host_message(const char*, const char*) {
  ++messages_shown;
  return 0;
}

namespace {

void check_list() {
  if (macro_list.records.size() > MACRO_COUNT_MAX) __builtin_trap();
  if (macro_list.by_name.size() != macro_list.records.size()) __builtin_trap();
  for (const MacroRecord& m : macro_list.records) {
    if (find_macro(m.name) != &m) __builtin_trap();
    if (m.name.empty() || m.name.size() > MACRO_NAME_MAX) __builtin_trap();
    for (char c : m.name) {
      if ((c >= 'a' && c <= 'z') || c == ' ' || c == '\t') __builtin_trap();
    }
    if (m.body.size() + 1 > MACRO_BODY_MAX) __builtin_trap();
    if (!m.body.empty() && m.body.back() != '\r') __builtin_trap();
    size_t start = 0;
    while (start < m.body.size()) {
      size_t end = m.body.find('\r', start);
      std::string line = m.body.substr(start, end - start);
      if (ends_macro_body(line)) __builtin_trap();
      for (char c : line) {
        if (c == '\n' || c == '\0' || c == 0x1A) __builtin_trap();
      }
      start = end + 1;
    }
  }
}

std::vector<MacroRecord> list_now() { return {macro_list.records.begin(), macro_list.records.end()}; }

// What MSAve writes for the list as it is now.
std::string write_list() {
  char* saved = nullptr;
  size_t saved_size = 0;
  FILE* out = open_memstream(&saved, &saved_size);
  if (!out) __builtin_trap();
  if (!write_macro_file(out)) __builtin_trap();
  std::fclose(out);
  std::string text(saved, saved_size);
  std::free(saved);
  return text;
}

// The file MSAve is to write for `records`.
std::string expected_file(const std::vector<MacroRecord>& records) {
  std::string text;
  for (const MacroRecord& m : records) {
    text += "MACRO " + m.name + "\n";
    for (char c : m.body) text += c == '\r' ? '\n' : c;
    text += "\n";
  }
  return text;
}

// Reads `text` into an empty list, as a file MSAve wrote: every record loads.
void read_written(const std::string& text, size_t count) {
  reset_macros();
  std::string copy = text;
  FILE* in = fmemopen(copy.data(), copy.size(), "r");
  if (!in) {
    if (count != 0) __builtin_trap();  // only an empty file has nothing to open
    return;
  }
  MacroFileReport report;
  read_macro_file(in, report);
  std::fclose(in);
  if (report.size_over != 0 || report.table_full || report.no_memory) __builtin_trap();
  if (report.loaded != static_cast<int>(count) || macro_list.records.size() != count) __builtin_trap();
  check_list();
}

bool same_macros(const MacroRecord& a, const MacroRecord& b) { return a.name == b.name && a.body == b.body; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_macros();
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!in) return 0;
  MacroFileReport report;
  read_macro_file(in, report);
  std::fclose(in);
  check_list();
  if (macro_list.records.size() > static_cast<size_t>(report.loaded)) __builtin_trap();
  if (report.table_full && macro_list.records.size() != MACRO_COUNT_MAX) __builtin_trap();
  errors_shown = messages_shown = 0;
  report_macro_file(report);
  if (errors_shown != report.size_over + (report.no_memory ? 1 : 0)) __builtin_trap();
  if (messages_shown != (report.table_full ? 1 : 0)) __builtin_trap();

  const std::vector<MacroRecord> first = list_now();
  const std::string saved = write_list();
  if (saved != expected_file(first)) __builtin_trap();

  read_written(saved, first.size());
  const std::vector<MacroRecord> reversed = list_now();
  for (size_t i = 0; i < first.size(); ++i)
    if (!same_macros(reversed[i], first[first.size() - 1 - i])) __builtin_trap();

  read_written(write_list(), first.size());
  const std::vector<MacroRecord> restored = list_now();
  for (size_t i = 0; i < first.size(); ++i)
    if (!same_macros(restored[i], first[i])) __builtin_trap();
  if (write_list() != saved) __builtin_trap();
  return 0;
}
