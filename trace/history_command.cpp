// HISTORY [/SIZE|/MACHINE|/DISASSEMBLE|/VIEW|/SHOW|/SET] [arguments]
//
// Without a qualifier (or with /SET) the recording options: assignments
// such as Length = 100 Freeze = ON, or, with no words, a dialogue of seven
// prompts. /SHOW lists them, /SIZE tells how many frames are stored, and
// /MACHINE, /DISASSEMBLE and /VIEW show the trace.
#include "trace/trace_commands.h"

#include <array>

#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/tokenizer.h"
#include "trace/history_settings.h"
#include "trace/trace_buffer.h"
#include "trace/trace_display.h"

namespace {

const KeywordEntry history_qualifiers[] = {
    {"SIZE", 2, HISTORY_SIZE}, {"MACHINE", 1, HISTORY_MACHINE}, {"DISASSEMBLE", 1, HISTORY_DISASSEMBLE},
    {"VIEW", 1, HISTORY_VIEW}, {"SHOW", 1, HISTORY_SHOW},       {"SET", 2, HISTORY_SET},
    {nullptr, 0, -1},
};

}  // namespace

int16_t history_command(int16_t count, char** words) {
  // Every word that starts with "/" is a qualifier; the last one counts.
  int16_t qualifier = HISTORY_SETTINGS;
  std::array<char*, MAX_COMMAND_WORDS + 1> args{};
  int16_t arg_count = 0;
  for (int16_t i = 1; i < count; ++i) {
    if (words[i][0] != '/') {
      args[static_cast<size_t>(arg_count++)] = words[i];
      continue;
    }
    qualifier = lookup_keyword(words[i] + 1, history_qualifiers);
    if (qualifier < 0) return report_error(ERR_QUALIFIER, words[i] + 1);
  }
  switch (qualifier) {
    case HISTORY_SIZE:
      if (arg_count > 0) return report_error(ERR_SYNTAX);
      return history_size();
    case HISTORY_SHOW:
      if (arg_count > 0) return report_error(ERR_SYNTAX);
      return history_show();
    case HISTORY_MACHINE:
    case HISTORY_DISASSEMBLE:
    case HISTORY_VIEW: {
      trace_open();
      const int16_t result = history_display(qualifier, arg_count, args.data());
      trace_close();
      return result;
    }
    default:
      if (arg_count == 0) return history_dialogue();
      return history_assignments(arg_count, args.data());
  }
}
