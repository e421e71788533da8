// ONBREAK | ONBREAK /CLEAR | ONBREAK name command | ONBREAK name = ON|OFF|CLEAR|CLR
//
// Lists the ONBREAK entries, deletes them all, defines one (switched ON),
// or switches or deletes one. The name is a pattern ("*", "?") matched
// against the event name of a break; it is looked up here exactly as typed.
#include <array>
#include <cstdio>
#include <cstring>

#include "commands/control/onbreak_table.h"
#include "commands/control/stub_commands.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/qualifiers.h"

namespace {

constexpr int16_t NO_SWITCH = -1;
enum OnbreakSwitch : int16_t { SWITCH_CLEAR = 0, SWITCH_ON = ONBREAK_ON, SWITCH_OFF = ONBREAK_OFF };
const KeywordEntry onbreak_switches[] = {{"ON", 2, SWITCH_ON},
                                         {"OFF", 2, SWITCH_OFF},
                                         {"CLEAR", 1, SWITCH_CLEAR},
                                         {"CLR", 3, SWITCH_CLEAR},
                                         {nullptr, 0, NO_SWITCH}};

enum OnbreakQualifier : int16_t { QUALIFIER_CLEAR = 1 };
const KeywordEntry onbreak_qualifiers[] = {{"CLEAR", 2, QUALIFIER_CLEAR}, {nullptr, 0, 0}};

// The longest list line: pattern, switch, the quoted command.
constexpr size_t LIST_LINE_SIZE = 2 * STUB_TEXT_SIZE + 16;

int16_t list_onbreaks() {
  if (onbreak_table.count == 0) {
    put_text("** ONBREAK is Clear\n");
    return 1;
  }
  if (!put_textf("%-25s %-6s  %s\n", "Symbol", "Switch", "Command")) return 1;
  for (int i = 0; i < onbreak_table.count; ++i) {
    const OnbreakEntry& e = onbreak_table.entry[static_cast<size_t>(i)];
    std::array<char, LIST_LINE_SIZE> line{};
    std::snprintf(line.data(), line.size(), "%-25s %-6s  \"%s\"\n", e.pattern.data(),
                  e.state == ONBREAK_ON ? "(ON) " : "(OFF)", e.command.data());
    if (!put_text(line.data())) return 1;  // the user stopped the listing
  }
  return 1;
}

// ONBREAK /CLEAR: every entry goes. Nothing may follow it.
int16_t clear_all(int16_t count, char** words) {
  QualifierIds qualifiers;
  int16_t next = read_qualifiers(count, words, 1, onbreak_qualifiers, qualifiers);
  if (next == 0) return report_error(0);
  if (next == 1) return report_error(ERR_QUALIFIER, words[1] + 1);  // a "/" word that is no qualifier
  if (next < count) return report_error(ERR_SYNTAX);
  clear_onbreak_table();
  return 1;
}

int16_t switch_onbreak(char** words) {
  if (std::strcmp(words[2], "=") != 0) return report_error(ERR_SYNTAX);
  OnbreakEntry* e = find_onbreak(words[1]);
  if (!e) return report_error(ERR_NO_ONBREAK);
  int16_t value = lookup_keyword(words[3], onbreak_switches);
  switch (value) {
    case SWITCH_CLEAR: delete_onbreak(*e); return 1;
    case SWITCH_ON:
    case SWITCH_OFF: e->state = value; return 1;
    default: return report_error(ERR_NO_PARAMETER, words[3]);
  }
}

}  // namespace

int16_t onbreak_command(int16_t count, char** words) {
  if (count > 1 && words[1][0] == '/') return clear_all(count, words);
  switch (count) {
    case 1: return list_onbreaks();
    case 3: return define_onbreak(words[1], words[2]) ? 1 : report_error(0);
    case 4: return switch_onbreak(words);
    default: return report_error(ERR_SYNTAX);
  }
}
