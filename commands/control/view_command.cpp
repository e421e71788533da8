// VIEW [file [first [last | +count]]]
// VIEW /SYMBOL [symbol [count]]
// VIEW /EXTENTION [text]   VIEW /PATH [text]   VIEW /COLOR [ON|OFF]
//
// Shows lines of a source file: of a named file from line 1, or around the
// PC (the line its code belongs to and the nine after it); /SYMBOL shows
// count lines from a line-number symbol. The other qualifiers show or set
// where source files are found and how their lines are shown.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "asm68k/asm_commands.h"
#include "commands/control/source_view.h"
#include "shell/address.h"
#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/qualifiers.h"
#include "shell/values.h"
#include "target/target_access.h"

namespace {

enum ViewQualifier : int16_t {
  VIEW_LINES = 0,
  VIEW_SYMBOL = 1,
  VIEW_EXTENTION = 2,
  VIEW_PATH = 3,
  VIEW_COLOR = 4,
};

const KeywordEntry view_qualifiers[] = {
    {"SYMBOL", 1, VIEW_SYMBOL}, {"EXTENTION", 1, VIEW_EXTENTION},
    {"PATH", 1, VIEW_PATH},     {"COLOR", 1, VIEW_COLOR},
    {nullptr, 0, -1},
};

const KeywordEntry colour_values[] = {{"OFF", 3, 0}, {"ON", 2, 1}, {nullptr, 0, -1}};

// Lines shown by default: the first and the nine after it.
constexpr uint32_t DEFAULT_LINES = 10;

uint32_t line_after(uint32_t first, uint64_t count) {
  const uint64_t last = static_cast<uint64_t>(first) + count - 1;
  return static_cast<uint32_t>(std::min<uint64_t>(last, UINT32_MAX));
}

// The source position of the PC; false with nothing to show (a failed
// read of the PC has been printed, `failed` tells).
bool position_of_pc(SourcePosition& position, bool& failed) {
  uint32_t pc = 0;
  failed = !read_pc(pc);
  if (failed) return false;
  return source_position_at(resolve_space(SPACE_P), pc & 0xFFFFFF, position);
}

int16_t view_lines(int16_t count, char** args) {
  if (count > 3) return report_error(ERR_SYNTAX);
  SourcePosition position;
  const char* file = nullptr;
  uint32_t first = 1;
  if (count >= 1 && args[0][0] != '\0') {
    file = args[0];
  } else {
    bool failed = false;
    if (!position_of_pc(position, failed)) return failed ? 0 : 1;
    file = position.file.data();
    first = position.line;
  }
  if (count >= 2 && args[1][0] != '\0' && !parse_decimal(args[1], first)) return report_error(0);
  uint32_t last = line_after(first, DEFAULT_LINES);
  if (count >= 3) {
    const char* word = args[2];
    uint32_t value = 0;
    if (word[0] == '+') {
      if (!word[1]) return report_error(ERR_NO_PARAMETER, word);
      if (!parse_decimal(word + 1, value)) return report_error(0);
      if (value == 0) return 1;
      last = line_after(first, value);
    } else if (word[0] != '\0') {
      if (!parse_decimal(word, last)) return report_error(0);
    }
  }
  show_source_lines(file, first, last);
  return 1;
}

int16_t view_symbol(int16_t count, char** args) {
  if (count > 2) return report_error(ERR_SYNTAX);
  SourcePosition position;
  if (count >= 1 && args[0][0] != '\0') {
    if (!source_position_of(args[0], position)) return 1;
  } else {
    bool failed = false;
    if (!position_of_pc(position, failed)) return failed ? 0 : 1;
  }
  uint32_t lines = 1;
  if (count == 2 && args[1][0] != '\0' && !parse_decimal(args[1], lines)) return report_error(0);
  if (lines == 0) return 1;
  show_source_lines(position.file.data(), position.line, line_after(position.line, lines));
  return 1;
}

// Shows or sets one of the text settings.
template <size_t N>
int16_t view_text_setting(int16_t count, char** args, std::array<char, N>& setting, const char* format) {
  if (count > 1) return report_error(ERR_SYNTAX);
  if (count == 0) {
    put_textf(format, setting.data());
    return 1;
  }
  std::snprintf(setting.data(), setting.size(), "%s", args[0]);
  return 1;
}

int16_t view_colour(int16_t count, char** args) {
  if (count > 1) return report_error(ERR_SYNTAX);
  if (count == 0) {
    put_textf("View color     : %s\n", source_view_settings.colour ? "ON " : "OFF");
    return 1;
  }
  const int16_t value = lookup_keyword(args[0], colour_values);
  if (value < 0) return report_error(ERR_QUALIFIER, args[0]);
  source_view_settings.colour = value == 1;
  return 1;
}

}  // namespace

int16_t view_command(int16_t count, char** words) {
  // Only the first qualifier counts; the run of them ends at the first
  // other word.
  int16_t qualifier = VIEW_LINES;
  int16_t next = 1;
  for (; next < count && is_qualifier_word(words[next]); ++next) {
    if (next > 1) continue;
    qualifier = lookup_keyword(words[next] + 1, view_qualifiers);
    if (qualifier < 0) return report_error(ERR_QUALIFIER, words[next] + 1);
  }
  const int16_t left = static_cast<int16_t>(count - next);
  char** args = words + next;
  switch (qualifier) {
    case VIEW_SYMBOL: return view_symbol(left, args);
    case VIEW_EXTENTION:
      return view_text_setting(left, args, source_view_settings.extension, "View extention : %s\n");
    case VIEW_PATH: return view_text_setting(left, args, source_view_settings.path, "View path : %s\n");
    case VIEW_COLOR: return view_colour(left, args);
    default: return view_lines(left, args);
  }
}

void install_source_view() {
  install_target_handler(ICE_VIEW, view_command);
  disassemble_hooks.source_line = show_listing_source_line;
}
