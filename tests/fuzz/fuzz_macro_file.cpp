// libFuzzer target: any bytes as a macro file, read the way MLoad reads
// it. Traps when the macro list that comes out breaks what a call and
// MShow rely on:
//   - more macros than the table holds, or a name index that disagrees
//     with the list;
//   - a name that is empty, longer than 39 characters, not in upper case or
//     holding a blank;
//   - a body of 5000 bytes or more (with its terminator), one that does not
//     end with a CR, one that holds an LF, a NUL or a Ctrl-Z, or one with a
//     blank line in it (such a line ends a body);
// and when writing the list as MSAve does and reading that back does not
// give the same macros, in reverse order.
// Sources: language/macro_file.cpp language/macros.cpp shell/tokenizer.cpp shell/state.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "language/macro_file.h"
#include "language/macros.h"
#include "shell/errors.h"

// The fuzzer links the macro list and its file alone; nothing is shown.
int16_t host_error(int16_t, int16_t) { return 1; }
int16_t host_message(const char*, const char*) { return 1; }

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reset_macros();
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!in) return 0;
  MacroFileReport report;
  read_macro_file(in, report);
  std::fclose(in);
  check_list();

  std::vector<MacroRecord> first(macro_list.records.begin(), macro_list.records.end());
  char* saved = nullptr;
  size_t saved_size = 0;
  FILE* out = open_memstream(&saved, &saved_size);
  if (!out) return 0;
  if (!write_macro_file(out)) __builtin_trap();
  std::fclose(out);
  reset_macros();
  FILE* again = fmemopen(saved, saved_size, "r");
  if (again) {
    MacroFileReport second;
    read_macro_file(again, second);
    std::fclose(again);
    if (second.size_over != 0 || second.table_full || second.loaded != static_cast<int>(first.size())) {
      __builtin_trap();
    }
    check_list();
    size_t i = first.size();
    for (const MacroRecord& m : macro_list.records) {
      if (i == 0) __builtin_trap();
      --i;
      if (m.name != first[i].name || m.body != first[i].body) __builtin_trap();
    }
  }
  std::free(saved);
  return 0;
}
