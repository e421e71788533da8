// The emulation engine: run start with its checks, stop polling, the break
// status word and the search of the event trace for the cycle that set off
// an event break.
#include "target/run_engine.h"

#include <array>
#include <cstdio>

#include "asm68k/disassembler.h"
#include "shell/address.h"
#include "shell/errors.h"
#include "symbols/symbol_match.h"
#include "symbols/symbol_names.h"
#include "symbols/symbol_table.h"
#include "target/board.h"
#include "target/break_report.h"
#include "target/monitor.h"
#include "target/target_access.h"

RunEngineHooks run_engine_hooks;

namespace {

// Bare counting loop after the run command: the board needs a moment
// before the first status read means anything.
constexpr uint32_t RUN_SETTLE_STEPS = 500;
// Short delays before the double-bus-fault recovery command.
constexpr int RECOVER_DELAYS = 600;

// Formats the error and gives false, for the operations that answer true
// or false.
bool fail(int16_t code) {
  format_error(code);
  return false;
}

constexpr uint16_t TRACE_INDEX_MASK = EVENT_TRACE_FRAMES - 1;

// Event-trace flag byte: channel match bits (active low) and the mark of
// the frames from the first break-channel hit to the stop.
constexpr uint8_t FRAME_MARK = 0x10;
// Event-trace status byte.
constexpr uint8_t FRAME_FC = 0x07;
constexpr uint8_t FRAME_TYPE_LOW = 0x08;
constexpr uint8_t FRAME_ODD_BYTE = 0x10;
constexpr uint8_t FRAME_EVEN_BYTE = 0x20;
constexpr uint8_t FRAME_TYPE_HIGH = 0x40;
constexpr uint8_t TEADRH_RESET = 0x80;
constexpr uint8_t TEADRH_INDEX = 0x07;
constexpr uint8_t TEWPH_WRAPPED = 0x80;

struct RunState {
  bool run_pending = false;
  bool status_valid = false;
  uint16_t status = 0;
  std::string event_name;
  uint32_t event_address = 0;
  std::array<std::string, MAX_TEMP_BREAKS> temp_breaks;
  int temp_count = 0;
};

RunState run;

// ---- The event trace ----

struct EventFrame {
  uint8_t flags = 0xFF;
  uint8_t status = 0;
  uint32_t address = 0;
  uint16_t data = 0;
};

void select_event_frame(uint16_t index) {
  board_write(ports::TEADRL, static_cast<uint8_t>(index & 0xFF));
  board_set_bits(ports::TEADRH, TEADRH_RESET | TEADRH_INDEX,
                 static_cast<uint8_t>((index >> 8) & TEADRH_INDEX));
}

uint8_t frame_flags(uint16_t index) {
  select_event_frame(index);
  return board_read(0x18F);
}

EventFrame read_event_frame(uint16_t index) {
  select_event_frame(index);
  EventFrame f;
  f.flags = board_read(0x18F);
  f.status = board_read(0x18E);
  uint32_t low = board_read(0x189) & 0xFE;
  if (f.status & FRAME_ODD_BYTE) low |= 1;
  f.address =
      low | static_cast<uint32_t>(board_read(0x18A)) << 8 | static_cast<uint32_t>(board_read(0x18B)) << 16;
  uint8_t odd = board_read(0x18C);
  uint8_t even = board_read(0x18D);
  bool odd_lane = (f.status & FRAME_ODD_BYTE) != 0;
  bool even_lane = (f.status & FRAME_EVEN_BYTE) != 0;
  if (odd_lane && !even_lane)
    f.data = odd;
  else if (even_lane && !odd_lane)
    f.data = even;
  else
    f.data = static_cast<uint16_t>(odd | even << 8);
  return f;
}

int frame_type(const EventFrame& f) {
  return ((f.status & FRAME_TYPE_HIGH) ? 2 : 0) + ((f.status & FRAME_TYPE_LOW) ? 1 : 0);
}

bool is_program_read(const EventFrame& f) {
  uint8_t fc = f.status & FRAME_FC;
  return frame_type(f) == 1 && (fc == SPACE_UP || fc == SPACE_SP);
}

struct TraceBounds {
  uint16_t first;   // the write pointer: the frame after the newest
  uint16_t second;  // the frame after it when wrapped, else the one before frame 0
  bool at(uint16_t index) const { return index == first || index == second; }
};

// Decides whether the instruction at the event cycle's address ran: an
// opcode fetched only as prefetch behind a taken branch did not.
bool cycle_executed(const EventFrame& frame, uint16_t index, const TraceBounds& bounds) {
  if (!is_program_read(frame)) return true;
  uint32_t pc = 0;
  if (read_register(REG_PC, pc) && (pc & 0xFFFFFF) == (frame.address & 0xFFFFFF)) return false;

  uint16_t i = static_cast<uint16_t>((index + 1) & TRACE_INDEX_MASK);
  for (int n = 0; n < EVENT_TRACE_FRAMES; ++n, i = static_cast<uint16_t>((i + 1) & TRACE_INDEX_MASK)) {
    if (bounds.at(i)) return true;
    EventFrame f = read_event_frame(i);
    if (!is_program_read(f)) continue;
    if (((frame.address + 2) & 0xFFFFFF) == (f.address & 0xFFFFFF)) return true;
    break;
  }
  i = static_cast<uint16_t>((index - 1) & TRACE_INDEX_MASK);
  for (int n = 0; n < EVENT_TRACE_FRAMES; ++n, i = static_cast<uint16_t>((i - 1) & TRACE_INDEX_MASK)) {
    if (bounds.at(i)) return true;
    EventFrame f = read_event_frame(i);
    if (!is_program_read(f)) continue;
    return !is_branch_opcode_for_event(f.data);
  }
  return true;
}

// ---- Event lookup ----

bool breaks_on_channel(const SymbolEntry* e, int channel) {
  return e->channel_uses[channel] == CHANNEL_BREAK;
}

void set_event_name(const EventCycle& cycle) {
  std::string name;
  if (!find_break_event_name(cycle.address, cycle.channel, name)) return;
  run.event_name = cycle.executed ? name : "~" + name;
}

// The run sequence shared by start_run and the FOrce restart.
bool run_sequence() {
  arm_trace();
  run.status_valid = false;
  run.status = 0;
  run.event_name.clear();
  board_write(ports::TEADRL, 0);
  board_set_bits(ports::TEADRH, TEADRH_RESET | TEADRH_INDEX, TEADRH_RESET);
  board_set_bits(ports::TEADRH, TEADRH_RESET, 0);
  clear_break_latches();
  if (!monitor_run()) return false;
  wait_run_ack();
  run.run_pending = true;
  count_steps(RUN_SETTLE_STEPS);
  return true;
}

void restore_stubs() {
  if (run_engine_hooks.restore_stubs) run_engine_hooks.restore_stubs();
}

// A stop at a stub: the instruction under the stub is skipped (the stub
// stood in its place), and the stub's command runs.
void skip_stubbed_instruction(uint32_t pc) {
  std::array<uint16_t, MAX_INSTRUCTION_WORDS> words{};
  read_memory(SPACE_P, pc, MAX_INSTRUCTION_WORDS, 2, words.data(), false);
  std::string text;
  uint16_t length = 0;
  disassemble(pc, words.data(), text, length, cpu_is_68010 ? 1 : 0);
  uint32_t next = pc + 2u * length;
  if (length == 0) next += 2;
  write_register(REG_PC, next & 0xFFFFFF);
}

}  // namespace

bool is_branch_opcode_for_event(uint16_t op) {
  if ((op & 0xF0F8) == 0x50C8) return true;                        // DBcc
  if ((op & 0xF000) == 0x6000 && (op & 0x00FF) != 0) return true;  // Bcc, BRA, BSR short
  if (op >= 0x4E40 && op <= 0x4E4F) return true;                   // TRAP
  if (op == 0x4E73 || op == 0x4E75 || op == 0x4E76 || op == 0x4E77) return true;
  if (op >= 0x4E90 && op <= 0x4E97) return true;  // JSR (An)
  if (op >= 0x4ED0 && op <= 0x4ED7) return true;  // JMP (An)
  return false;
}

bool find_event_cycle(uint16_t status, EventCycle& cycle) {
  board_set_bits(ports::TRHOLD, 0x01, 0x01);
  uint16_t pointer =
      static_cast<uint16_t>(board_read(ports::TEWPL) | (board_read(ports::TEWPH) & TEADRH_INDEX) << 8);
  bool wrapped = (board_last_read(ports::TEWPH) & TEWPH_WRAPPED) != 0;
  int to_search = wrapped ? EVENT_TRACE_FRAMES : pointer;
  TraceBounds bounds{pointer,
                     static_cast<uint16_t>(wrapped ? (pointer + 1) & TRACE_INDEX_MASK : TRACE_INDEX_MASK)};

  // Back from the newest frame: over the unmarked frames at the end, then
  // over the marked run before them.
  uint16_t index = static_cast<uint16_t>((pointer - 1) & TRACE_INDEX_MASK);
  int passed = 0;
  while (passed < to_search && !(frame_flags(index) & FRAME_MARK)) {
    index = static_cast<uint16_t>((index - 1) & TRACE_INDEX_MASK);
    ++passed;
  }
  while (passed < to_search && (frame_flags(index) & FRAME_MARK)) {
    index = static_cast<uint16_t>((index - 1) & TRACE_INDEX_MASK);
    ++passed;
  }

  // Forward from the oldest marked frame to the first one showing a channel
  // the status word reports.
  bool found = false;
  uint16_t match = 0;
  index = static_cast<uint16_t>((index + 1) & TRACE_INDEX_MASK);
  for (int n = 0; n < passed && !found; ++n, index = static_cast<uint16_t>((index + 1) & TRACE_INDEX_MASK)) {
    uint8_t flags = frame_flags(index);
    if (!(flags & FRAME_MARK)) continue;
    for (int k = 0; k < 4; ++k) {
      if ((status & (BREAK_CHANNEL0 << k)) && !(flags & (1u << k))) {
        found = true;
        match = index;
        cycle.channel = k;
        break;
      }
    }
  }

  if (found) {
    // A frame's match bits describe the cycle before it.
    uint16_t hit = static_cast<uint16_t>((match - 1) & TRACE_INDEX_MASK);
    EventFrame frame = read_event_frame(hit);
    cycle.address = frame.address & 0xFFFFFF;
    cycle.executed = cycle_executed(frame, hit, bounds);
  }
  board_set_bits(ports::TRHOLD, 0x01, 0x00);
  return found;
}

bool find_break_event_name(uint32_t address, int channel, std::string& name) {
  if (channel < 0 || channel > 3) return false;
  uint32_t even = address & 0xFFFFFE;
  for (SymbolEntry* e = find_symbol_from(even); e && (e->start_address & 0xFFFFFE) == even;
       e = next_symbol()) {
    if (breaks_on_channel(e, channel)) {
      name = symbol_full_name(e);
      return true;
    }
  }
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) {
    if (breaks_on_channel(e, channel) && address_in_symbol(*e, even)) {
      name = symbol_full_name(e);
      return true;
    }
  }
  return false;
}

bool start_run() {
  uint32_t pc = 0;
  if (!read_register(REG_PC, pc)) return false;
  uint8_t space = supervisor_mode() ? SPACE_SP : SPACE_UP;
  uint32_t region_end = 0;
  if (!check_region(space, pc, region_end)) return false;
  if (pc & 1) return fail(ERR_PC);
  uint32_t ssp = 0;
  uint32_t usp = 0;
  read_register(REG_SSP, ssp);
  read_register(REG_USP, usp);
  if ((ssp & 1) || (usp & 1)) return fail(ERR_STACK);
  if (!run_sequence()) return fail(ERR_TARGET_FAULT);
  return true;
}

bool restart_after_force() { return run_sequence(); }

uint16_t break_status() {
  if (run.status_valid) return run.status;
  uint16_t word = 0;
  uint8_t emustat = board_read(ports::EMUSTAT);
  word |= static_cast<uint16_t>((emustat & EMUSTAT_HITS) << 3);
  if (word & BREAK_CHANNELS) {
    word |= BREAK_EVENT;
    EventCycle cycle;
    if (find_event_cycle(word, cycle)) {
      run.event_address = cycle.address;
      set_event_name(cycle);
    }
  }
  uint8_t brkstat = board_read(ports::BRKSTAT);
  if (brkstat & BRKSTAT_STUB) word |= BREAK_STUB;
  if (brkstat & BRKSTAT_WRITE_PROTECT) word |= BREAK_WRITE_PROTECT;
  if (brkstat & BRKSTAT_GUARDED) word |= BREAK_GUARDED;
  if (brkstat & BRKSTAT_DOUBLE_FAULT) word |= BREAK_DOUBLE_FAULT;
  if (brkstat & BRKSTAT_HISTORY) word |= BREAK_HISTORY;
  if (timeout_occurred()) {
    word |= BREAK_TIMEOUT;
    clear_timeout();
  }
  run.status = word;
  run.status_valid = true;
  return word;
}

uint16_t known_break_status() { return run.status_valid ? run.status : 0; }

int16_t poll_break(std::string& command, std::string& report) {
  command.clear();
  report.clear();
  if (!run.run_pending || is_running()) return 0;
  run.run_pending = false;
  uint16_t status = break_status();

  if (status & BREAK_DOUBLE_FAULT) {
    // The halted CPU is taken back by the monitor; its registers stay as
    // they were at the halt so that the report can show them.
    for (int i = 0; i < RECOVER_DELAYS; ++i) delay_short();
    monitor_recover();
    clear_temp_breaks();
    restore_stubs();
  } else {
    uint32_t pc = 0;
    bool have_pc = read_register(REG_PC, pc);
    clear_temp_breaks();
    restore_stubs();
    if ((status & BREAK_STUB) && have_pc && run_engine_hooks.stub_command &&
        run_engine_hooks.stub_command(pc, command)) {
      skip_stubbed_instruction(pc);
      return 1;
    }
    command.clear();
    if ((status & BREAK_EVENT) && run_engine_hooks.onbreak_command &&
        run_engine_hooks.onbreak_command(run.event_name, command)) {
      return 1;
    }
    command.clear();
  }
  format_break_report(report);
  return 1;
}

int16_t poll_break_for_main_loop(std::string& command, std::string& report) {
  if (!poll_break(command, report)) return 0;
  if (!report.empty()) {
    report = "\n" + report + "\n";
  } else if (command.empty()) {
    report_error(0);  // the registers of the stop could not be read
  }
  return 1;
}

bool step_done() {
  if (break_status() != 0) return false;
  uint32_t pc = 0;
  read_register(REG_PC, pc);
  run.run_pending = false;
  return true;
}

bool stop_run() {
  stop_pulse();
  for (int i = 0; i < POLL_LIMIT; ++i)
    if (!is_running()) return true;
  return fail(ERR_TARGET_FAULT);
}

bool temp_breaks_supported() {
  return run_engine_hooks.create_temp_break != nullptr && run_engine_hooks.delete_temp_break != nullptr;
}

bool add_temp_break(uint32_t address, uint8_t space) {
  if (run.temp_count >= MAX_TEMP_BREAKS) return fail(ERR_SYNTAX);
  std::string formatted;
  format_address(formatted, address, space);
  std::string name = "$$." + formatted;
  if (!run_engine_hooks.create_temp_break) return fail(ERR_SYNTAX);
  if (!run_engine_hooks.create_temp_break(name, address & 0xFFFFFF, space)) return false;
  run.temp_breaks[static_cast<size_t>(run.temp_count++)] = name;
  return true;
}

void clear_temp_breaks() {
  while (run.temp_count > 0) {
    const std::string& name = run.temp_breaks[static_cast<size_t>(--run.temp_count)];
    if (run_engine_hooks.delete_temp_break) run_engine_hooks.delete_temp_break(name);
  }
}

int temp_break_count() { return run.temp_count; }

const std::string& event_name() { return run.event_name; }

uint32_t event_address() { return run.event_address; }

bool run_is_pending() { return run.run_pending; }

void reset_run_engine() { run = RunState{}; }
