// GO, STEP, STOP, RESET and ICERESET.
#include "commands/control/run_commands.h"

#include <cstring>
#include <string>

#include "shell/address.h"
#include "shell/console.h"
#include "shell/dispatch.h"
#include "shell/errors.h"
#include "shell/hooks.h"
#include "shell/keys.h"
#include "shell/keywords.h"
#include "shell/qualifiers.h"
#include "shell/values.h"
#include "target/board.h"
#include "target/break_registers.h"
#include "target/break_report.h"
#include "target/run_engine.h"
#include "target/target_access.h"

namespace {

// How long GO /WAIT sleeps between two looks at the running bit while no
// key is waiting; the simulated board's time runs on meanwhile.
constexpr int WAIT_POLL_MS = 10;

// Full register display after every sixth shown step, compact between.
constexpr int FULL_DISPLAY_EVERY = 6;

enum GoQualifier : int16_t { GO_WAIT = 1, GO_CONTINUE = 2 };
const KeywordEntry go_qualifiers[] = {{"WAIT", 1, GO_WAIT}, {"CONTINUE", 1, GO_CONTINUE}, {nullptr, 0, 0}};

enum StepQualifier : int16_t { STEP_JUMP = 1 };
const KeywordEntry step_qualifiers[] = {{"JUMP", 1, STEP_JUMP}, {nullptr, 0, 0}};

// Prints the error (formatting `code` first unless it is 0); for the
// helpers that answer true or false.
bool report_failure(int16_t code) {
  report_error(code);
  return false;
}

void restore_stubs() {
  if (run_engine_hooks.restore_stubs) run_engine_hooks.restore_stubs();
}

bool install_stubs() { return !run_engine_hooks.install_stubs || run_engine_hooks.install_stubs(); }

void clear_trace_and_performance() {
  if (run_engine_hooks.clear_trace) run_engine_hooks.clear_trace();
  if (run_engine_hooks.clear_performance) run_engine_hooks.clear_performance();
}

// The start address of GO: written to the PC, then the state the space asks
// for. A data space is no place to run from: the PC is written all the same
// and the start refused.
bool set_start_address(const char* word) {
  uint32_t address = 0;
  uint8_t space = 0;
  if (!parse_address(word, address, space)) return report_failure(0);
  if (!write_register(REG_PC, address & 0xFFFFFF)) return report_failure(0);
  switch (space) {
    case SPACE_UD:
    case SPACE_SD:
    case SPACE_D: return report_failure(ERR_PC);
    case SPACE_UP:
    case SPACE_U:
      if (!write_register(REG_S, 0)) return report_failure(0);
      break;
    case SPACE_SP:
    case SPACE_S:
      if (!write_register(REG_S, 1)) return report_failure(0);
      break;
    default: break;
  }
  return true;
}

// GO /WAIT: until the program stops, or the user presses ESC, or a script
// typed at the keyboard runs out of input (which counts as ESC for every
// reader); in a batch file or macro the wait goes on after the input ends.
void wait_for_stop() {
  while (is_running()) {
    if (!put_text("")) break;
    if (scripted_input_over()) break;
    pause_for_board(WAIT_POLL_MS);
  }
}

bool print(const std::string& text) { return put_text(text.c_str()) != 0; }

// One shown step: the register display (full or compact) and the
// instruction line. False when the user stopped the output or the
// registers could not be read (reported).
bool show_step(bool full) {
  std::string registers;
  if (!format_register_display(registers, full)) return report_failure(0);
  if (!registers.empty() && !print(registers)) return false;
  std::string line;
  format_instruction_line(line);
  return print(line);
}

// The word at the PC is a flow-change opcode (or could not be read as one
// word, which counts the same: STEP /JUMP then shows the step).
bool stopped_before_flow_change() {
  uint32_t pc = 0;
  if (!read_register(REG_PC, pc)) return true;
  uint16_t opcode = 0;
  if (read_memory(SPACE_P, pc & 0xFFFFFF, 1, 2, &opcode, false) != 1) return true;
  return is_flow_change_for_step(opcode);
}

}  // namespace

bool is_flow_change_for_step(uint16_t op) {
  if ((op & 0xF000) == 0x6000) return true;       // Bcc, BRA, BSR, every displacement
  if ((op & 0xF0F8) == 0x50C8) return true;       // DBcc
  if (op >= 0x4E40 && op <= 0x4E4F) return true;  // TRAP
  if (op >= 0x4E90 && op <= 0x4EFF) return true;  // JSR, JMP, every mode
  return op == 0x4E73 || op == 0x4E75 || op == 0x4E76 || op == 0x4E77;
}

int16_t go_command(int16_t count, char** words) {
  if (is_running()) return report_error(ERR_RUNNING);
  QualifierIds qualifiers;
  int16_t next = read_qualifiers(count, words, 1, go_qualifiers, qualifiers);
  if (next == 0) return report_error(0);

  if (next < count && words[next][0] != '\0') {
    if (!set_start_address(words[next])) return 0;
  }
  ++next;

  if (next < count) {
    if (!temp_breaks_supported()) {
      host_message("Break addresses after the start address", "are not available yet.");
      return 0;
    }
    for (int16_t i = next; i < count; ++i) {
      uint32_t address = 0;
      uint8_t space = 0;
      if (!parse_address(words[i], address, space) || !add_temp_break(address, space)) {
        clear_temp_breaks();
        return report_error(0);
      }
    }
  }

  if (!qualifiers.has(GO_CONTINUE)) clear_trace_and_performance();

  if (!install_stubs() || !start_run()) {
    restore_stubs();
    clear_temp_breaks();
    return report_error(0);
  }
  if (qualifiers.has(GO_WAIT)) wait_for_stop();
  return 1;
}

int16_t step_command(int16_t count, char** words) {
  QualifierIds qualifiers;
  int16_t next = read_qualifiers(count, words, 1, step_qualifiers, qualifiers);
  if (next == 0) return report_error(0);
  if (count - next > 1) return report_error(ERR_SYNTAX);
  bool endless = false;
  int64_t steps = 1;
  if (next < count) {
    if (std::strcmp(words[next], "$") == 0) {
      endless = true;
    } else {
      uint32_t n = 0;
      if (!parse_decimal(words[next], n)) return report_error(0);
      steps = n;
    }
  }
  if (is_running()) return report_error(ERR_RUNNING);

  clear_trace_and_performance();
  if (!install_stubs()) {
    restore_stubs();
    return report_error(0);
  }
  set_step_mode(true);
  const bool jump = qualifiers.has(STEP_JUMP);
  int display_counter = 1;
  do {
    if (!start_run()) {
      report_error(0);
      restore_stubs();
      set_step_mode(false);
      return 0;
    }
    if (!step_done()) break;
    if (jump && !stopped_before_flow_change()) {
      if (!put_text("")) break;
      continue;
    }
    if (--display_counter == 0) display_counter = FULL_DISPLAY_EVERY;
    if (!show_step(display_counter == FULL_DISPLAY_EVERY)) break;
    --steps;
  } while (endless || steps > 0);
  set_step_mode(false);
  restore_stubs();
  return 1;
}

int16_t stop_command(int16_t count, char**) {
  if (count > 1) return report_error(ERR_SYNTAX);
  if (!is_running()) {
    put_text("** \"STOP\" what? - I haven't begun anything\n");
    return 1;
  }
  if (!stop_run()) return report_error(ERR_TARGET_FAULT);
  return 1;
}

int16_t reset_command(int16_t count, char**) {
  if (count > 1) return report_error(ERR_SYNTAX);
  cpu_reset_pulse();
  return 1;
}

int16_t icereset_command(int16_t count, char**) {
  if (count > 1) return report_error(ERR_SYNTAX);
  monitor_reset_pulse();
  // A stop still waiting to be reported is consumed without a report.
  std::string command;
  std::string report;
  poll_break(command, report);
  return 1;
}

void install_run_commands() {
  install_target_handler(ICE_GO, go_command);
  install_target_handler(ICE_STEP, step_command);
  install_target_handler(ICE_STOP, stop_command);
  install_target_handler(ICE_RESET, reset_command);
  install_target_handler(ICE_ICERESET, icereset_command);
  target_access_hooks.restart_user_program = restart_after_force;
}
