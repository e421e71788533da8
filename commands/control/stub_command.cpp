// STUB | STUB address command | STUB address = ON|OFF|CLEAR|CLR | STUB * = ...
//
// Lists the stubs, defines one (switched ON), or switches or deletes one or
// all of them. The placement test is made whenever a stub is switched ON, so
// that GO finds every ON stub placeable.
#include <array>
#include <cstdio>
#include <cstring>

#include "commands/control/stub_commands.h"
#include "commands/control/stub_table.h"
#include "shell/address.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "shell/values.h"
#include "target/board.h"

namespace {

constexpr int16_t NO_SWITCH = -1;
enum StubSwitch : int16_t { SWITCH_CLEAR = 0, SWITCH_OFF = 1, SWITCH_ON = 2 };
const KeywordEntry stub_switches[] = {{"ON", 2, SWITCH_ON},
                                      {"OFF", 2, SWITCH_OFF},
                                      {"CLEAR", 1, SWITCH_CLEAR},
                                      {"CLR", 3, SWITCH_CLEAR},
                                      {nullptr, 0, NO_SWITCH}};

// The longest list line: address, switch, the quoted command.
constexpr size_t LIST_LINE_SIZE = STUB_TEXT_SIZE + 32;

int16_t list_stubs() {
  if (defined_stub_count() == 0) {
    put_text("** STUB is Clear\n");
    return 1;
  }
  if (!put_text("Address   Switch  Command\n")) return 1;
  for (const StubEntry& e : stub_table) {
    if (e.state == STUB_FREE) continue;
    std::array<char, 16> where{};
    format_address(where.data(), where.size(), e.address, e.space);
    std::array<char, LIST_LINE_SIZE> line{};
    std::snprintf(line.data(), line.size(), "%s %s   \"%s\"\n", where.data(),
                  e.state == STUB_ON ? "(ON) " : "(OFF)", e.command.data());
    if (!put_text(line.data())) return 1;  // the user stopped the listing
  }
  return 1;
}

// Opcodes left in memory by a stop that has not been handled yet go out
// before the table changes, so no entry is changed or freed while its
// opcode stands in target memory.
void settle_memory() {
  if (stubs_in_memory()) stubs_remove();
}

int16_t define(char** words) {
  uint32_t address = 0;
  uint8_t space = 0;
  if (!parse_program_address(words[1], address, space)) return report_error(0);
  if (is_running()) return report_error(ERR_RUNNING);
  settle_memory();
  if (!stub_placement_test(address, space)) return report_error(0);
  if (!define_stub(address, space, words[2])) return report_error(0);
  return 1;
}

// One stub switched: false (error formatted) when it cannot be placed.
bool apply_switch(StubEntry& e, int16_t value) {
  switch (value) {
    case SWITCH_CLEAR: free_stub(e); return true;
    case SWITCH_OFF: e.state = STUB_OFF; return true;
    default:
      if (!stub_placement_test(e.address, e.space)) return false;
      e.state = STUB_ON;
      return true;
  }
}

int16_t switch_stubs(char** words) {
  if (std::strcmp(words[2], "=") != 0) return report_error(ERR_SYNTAX);
  int16_t value = lookup_keyword(words[3], stub_switches);
  if (value == NO_SWITCH) return report_error(ERR_NO_PARAMETER, words[3]);
  if (is_running()) return report_error(ERR_RUNNING);

  if (std::strcmp(words[1], "*") == 0) {
    if (defined_stub_count() == 0) return report_error(ERR_NO_STUB);
    settle_memory();
    for (StubEntry& e : stub_table) {
      if (e.state != STUB_FREE && !apply_switch(e, value)) return report_error(0);
    }
    return 1;
  }
  uint32_t address = 0;
  uint8_t space = 0;
  if (!parse_program_address(words[1], address, space)) return report_error(0);
  StubEntry* e = find_stub(address, space);
  if (!e) return report_error(ERR_NO_STUB);
  settle_memory();
  if (!apply_switch(*e, value)) return report_error(0);
  return 1;
}

}  // namespace

int16_t stub_command(int16_t count, char** words) {
  switch (count) {
    case 1: return list_stubs();
    case 3: return define(words);
    case 4: return switch_stubs(words);
    default: return report_error(ERR_SYNTAX);
  }
}
