// HISTORY /MACHINE, /DISASSEMBLE and /VIEW.
#include "trace/trace_display.h"

#include <array>
#include <cstdio>

#include "asm68k/disassembler.h"
#include "commands/control/source_view.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "symbols/symbol_display.h"
#include "symbols/symbol_names.h"
#include "target/board.h"
#include "target/run_engine.h"
#include "trace/trace_filter.h"

namespace {

constexpr uint8_t CPU_SPACE = 7;
constexpr int EXTENSION_WORDS = MAX_INSTRUCTION_WORDS - 1;
const char* const PAUSE_LINE = " **** Pause ****\n";

// The frames of one display, each read from the board once.
struct FrameCache {
  std::array<TraceRecord, TRACE_POINTS + 1> records{};
  std::array<uint8_t, TRACE_POINTS + 1> state{};  // 0 not read yet, 1 read, 2 not readable
};
FrameCache cache;

void forget_frames() { cache.state.fill(0); }

// Frame n, or nullptr when it is not stored.
const TraceRecord* frame(int n) {
  if (n < 1 || n > TRACE_POINTS) return nullptr;
  const size_t i = static_cast<size_t>(n);
  if (cache.state[i] == 0) cache.state[i] = trace_read(static_cast<uint16_t>(n), cache.records[i]) ? 1 : 2;
  return cache.state[i] == 1 ? &cache.records[i] : nullptr;
}

// The marks of a frame in one byte: trigger, event and pause.
uint8_t marks_of(const TraceRecord& r) {
  uint8_t marks = 0;
  if (trace_trigger_mark(r)) marks |= TRACE_FLAG_TRIGGER;
  if (trace_event_mark(r)) marks |= TRACE_FLAG_EVENT;
  if (trace_pause_mark(r)) marks |= TRACE_FLAG_PAUSE;
  return marks;
}

const char* mark_text(uint8_t marks) {
  const bool trigger = (marks & TRACE_FLAG_TRIGGER) != 0;
  const bool event = (marks & TRACE_FLAG_EVENT) != 0;
  if (trigger && event) return "? ";
  if (trigger) return "> ";
  if (event) return "* ";
  return "  ";
}

const char* function_code_name(uint8_t fc) {
  switch (fc) {
    case 1: return "UD";
    case 2: return "UP";
    case 5: return "SD";
    case 6: return "SP";
    case CPU_SPACE: return "IA";
    default: return "**";
  }
}

const char* machine_cycle_name(const TraceRecord& r) {
  if (r.function_code == CPU_SPACE) return "IA";
  switch (r.cycle) {
    case TRACE_WRITE: return "MW";
    case TRACE_READ: return "MR";
    case TRACE_RMW: return "RMW";
    default: return "**";
  }
}

const char* listing_cycle_name(uint8_t cycle) {
  switch (cycle) {
    case TRACE_WRITE: return "MW  ";
    case TRACE_READ: return "MR  ";
    case TRACE_RMW: return "RMW ";
    default: return "**  ";
  }
}

std::string machine_line(int point, const TraceRecord& r) {
  std::array<char, 64> line{};
  const char mark = trace_trigger_mark(r) ? '>' : trace_event_mark(r) ? '*' : ' ';
  std::snprintf(line.data(), line.size(), " %04d %c %s %06lX %s%0*X %s\n", point, mark,
                function_code_name(r.function_code), static_cast<unsigned long>(r.address),
                r.byte ? "  " : "", r.byte ? 2 : 4, static_cast<unsigned>(r.data), machine_cycle_name(r));
  std::string text = line.data();
  if (trace_pause_mark(r)) text += PAUSE_LINE;
  return text;
}

int16_t print(const std::string& text) { return put_text(text.c_str()); }

// The first point from the first down to the last whose frame passes the
// filter; 0 when none does.
int find_start(const PointRange& range, const FrameFilter& filter) {
  for (int p = range.first; p >= range.last; --p) {
    const TraceRecord* r = frame(p);
    if (r && frame_passes(filter, *r)) return p;
  }
  return 0;
}

int16_t list_machine(const PointRange& range, const FrameFilter& filter) {
  if (!put_text("Point E FA  Addr  Data St\n")) return 0;
  for (int p = range.first; p >= range.last; --p) {
    const TraceRecord* r = frame(p);
    if (!r || !frame_passes(filter, *r)) continue;
    if (!print(machine_line(p, *r))) return 0;
  }
  return 1;
}

// The instruction listing: a walk over the points whose every step is one
// frame of data cycle or one instruction with its extension words.
struct Reconstruction {
  bool last_was_flow = false;
};

// The next program read after frame n, toward newer frames, not past a
// frame with the pause mark (frame n's own included); nullptr when none.
const TraceRecord* next_program_read(int n) {
  const TraceRecord* r = frame(n);
  if (!r || trace_pause_mark(*r)) return nullptr;
  for (int k = n - 1; k >= 1; --k) {
    const TraceRecord* f = frame(k);
    if (!f) continue;
    if (trace_program_read(*f)) return f;
    if (trace_pause_mark(*f)) return nullptr;
  }
  return nullptr;
}

// The words of up to four program reads after frame n (toward newer frames,
// stopping after a frame with the pause mark), with the address of the first.
struct LookAhead {
  std::array<uint16_t, EXTENSION_WORDS> words{};
  int count = 0;
  uint32_t first_address = 0;
};

LookAhead look_ahead(int n) {
  LookAhead ahead;
  const TraceRecord* r = frame(n);
  if (!r || trace_pause_mark(*r)) return ahead;
  for (int k = n - 1; k >= 1 && ahead.count < EXTENSION_WORDS; --k) {
    const TraceRecord* f = frame(k);
    if (!f) continue;
    if (trace_program_read(*f)) {
      if (ahead.count == 0) ahead.first_address = f->address;
      ahead.words[static_cast<size_t>(ahead.count++)] = f->data;
    }
    if (trace_pause_mark(*f)) break;
  }
  return ahead;
}

uint16_t processor_id() { return cpu_is_68010 ? 1 : 0; }

// The instruction's length in words from its opcode and the words after it.
uint16_t instruction_length(uint32_t address, uint16_t opcode, const LookAhead& ahead) {
  std::array<uint16_t, MAX_INSTRUCTION_WORDS> words{};
  words[0] = opcode;
  for (int i = 0; i < ahead.count; ++i)
    words[static_cast<size_t>(i + 1)] = ahead.words[static_cast<size_t>(i)];
  std::string text;
  uint16_t length = 1;
  if (!disassemble(address, words.data(), text, length, processor_id()) || length == 0) length = 1;
  return length;
}

// The instruction's source line (when one is recorded at its address),
// then its line.
int16_t print_instruction(const InstructionEntry& entry) {
  SourcePosition position;
  if (source_line_recorded(entry.function_code, entry.address, position) && !show_source_position(position))
    return 0;
  return print(format_instruction_entry(entry));
}

// One step of the listing from frame n; `next` gets the point to go on
// with. 0 when the user stopped the output.
int16_t instruction_step(Reconstruction& state, int n, int& next) {
  next = n - 1;
  const TraceRecord* r = frame(n);
  if (!r) return 1;
  if (!trace_program_read(*r)) return print(format_cycle_line(static_cast<uint16_t>(n), *r));
  if (state.last_was_flow) {
    state.last_was_flow = false;
    // After a change of flow the word fetched behind it ran only if the
    // fetches go on right after it.
    const TraceRecord* after = next_program_read(n);
    if (!after || after->function_code != r->function_code || after->address != r->address + 2) return 1;
  }
  if (is_branch_opcode_for_event(r->data)) state.last_was_flow = true;
  const LookAhead ahead = look_ahead(n);
  if (ahead.count > 0 && ahead.first_address == r->address && ahead.words[0] == r->data) return 1;
  const uint16_t length = instruction_length(r->address, r->data, ahead);

  InstructionEntry entry;
  entry.point = static_cast<uint16_t>(n);
  entry.flags = marks_of(*r);
  entry.address = r->address;
  entry.function_code = r->function_code;
  entry.words[0] = r->data;
  entry.length = 1;
  int m = n;
  while (entry.length < length && m > 1 && !(entry.flags & TRACE_FLAG_PAUSE)) {
    const TraceRecord* f = frame(--m);
    if (!f) continue;
    if (trace_program_read(*f)) {
      entry.words[entry.length++] = f->data;
      entry.flags = static_cast<uint8_t>(entry.flags | marks_of(*f));
      continue;
    }
    const bool cpu_space = f->function_code == CPU_SPACE;
    const bool paused = trace_pause_mark(*f);
    if (!cpu_space && paused) {
      entry.truncated = true;
      if (!print_instruction(entry)) return 0;
    }
    if (!print(format_cycle_line(static_cast<uint16_t>(m), *f))) return 0;
    if (cpu_space || paused) {
      next = m - 1;
      return 1;
    }
  }
  if (entry.length < length) entry.truncated = true;
  next = m - 1;
  return print_instruction(entry);
}

int16_t list_instructions(const PointRange& range, const FrameFilter& filter) {
  std::string header = "Point E FA  Addr  Data St  ";
  header += format_symbol_column("", 1);
  header += " Opcode  Operand\n";
  if (!print(header)) return 0;
  Reconstruction state;
  for (int n = find_start(range, filter); n >= range.last && n >= 1;) {
    int next = n - 1;
    if (!instruction_step(state, n, next)) return 0;
    n = next;
  }
  return 1;
}

// Whether the line at frame p ran: the next program read in its space,
// before a pause, is the word after it.
bool line_executed(int p, const TraceRecord& r) {
  for (int k = p - 1; k >= 1; --k) {
    const TraceRecord* f = frame(k);
    if (!f) continue;
    if (trace_program_read(*f) && f->function_code == r.function_code) return f->address == r.address + 2;
    if (trace_pause_mark(*f)) return false;
  }
  return false;
}

int16_t list_source_lines(const PointRange& range, const FrameFilter& filter) {
  if (!put_text("Point   Executed Source Line\n")) return 0;
  const int start = find_start(range, filter);
  for (int p = start; p >= range.last && p >= 1; --p) {
    const TraceRecord* r = frame(p);
    if (!r || !trace_program_read(*r) || trace_pause_mark(*r)) continue;
    SourcePosition position;
    if (!source_line_recorded(r->function_code, r->address, position)) continue;
    if (!line_executed(p, *r)) continue;
    std::array<char, 16> point{};
    std::snprintf(point.data(), point.size(), " %04d\n", p);
    if (!put_text(point.data()) || !show_source_position(position)) return 0;
  }
  return 1;
}

}  // namespace

std::string format_cycle_line(uint16_t point, const TraceRecord& r) {
  std::array<char, 48> head{};
  std::snprintf(head.data(), head.size(), " %04u %s%s %06lX ", static_cast<unsigned>(point),
                mark_text(marks_of(r)), function_code_name(r.function_code),
                static_cast<unsigned long>(r.address));
  std::array<char, 16> data{};
  if (r.function_code == CPU_SPACE)
    std::snprintf(data.data(), data.size(), "%04X IA  ", static_cast<unsigned>(r.data));
  else if (r.byte)
    std::snprintf(data.data(), data.size(), "  %02X %s", static_cast<unsigned>(r.data & 0xFF),
                  listing_cycle_name(r.cycle));
  else
    std::snprintf(data.data(), data.size(), "%04X %s", static_cast<unsigned>(r.data),
                  listing_cycle_name(r.cycle));
  std::string text = head.data();
  text += data.data();
  text += format_symbol_column(r.function_code == CPU_SPACE ? nullptr : symbol_name_at(r.address), 1);
  text += '\n';
  if (trace_pause_mark(r)) text += PAUSE_LINE;
  return text;
}

std::string format_instruction_entry(const InstructionEntry& entry) {
  const char* space = entry.function_code == 6 ? "SP" : entry.function_code == 2 ? "UP" : "**";
  std::array<char, 48> head{};
  std::snprintf(head.data(), head.size(), " %04u %s%s %06lX ", static_cast<unsigned>(entry.point),
                mark_text(entry.flags), space, static_cast<unsigned long>(entry.address));
  std::string text = head.data();
  if (entry.truncated) {
    std::array<char, 8> opcode{};
    std::snprintf(opcode.data(), opcode.size(), "%04X ", static_cast<unsigned>(entry.words[0]));
    text += opcode.data();
  } else {
    text += "     ";
  }
  text += "    ";
  text += format_symbol_column(symbol_name_at(entry.address), 1);
  text += ' ';
  if (entry.truncated) {
    text += "****";
  } else {
    std::array<uint16_t, MAX_INSTRUCTION_WORDS> words{};
    for (uint16_t i = 0; i < entry.length && i < MAX_INSTRUCTION_WORDS; ++i) words[i] = entry.words[i];
    std::string instruction;
    uint16_t length = 0;
    disassemble(entry.address, words.data(), instruction, length, processor_id());
    text += instruction;
  }
  text += '\n';
  if (entry.flags & TRACE_FLAG_PAUSE) text += PAUSE_LINE;
  return text;
}

int16_t history_display(int16_t qualifier, int16_t count, char** words) {
  uint16_t stored = 0;
  const bool full = trace_size(stored);
  if (stored == 0 && !full) {
    put_text("** Nothing stored in buffer\n");
    return 1;
  }
  PointRange range;
  int16_t next = 0;
  if (!parse_point_range(count, words, stored, range, next)) return report_error(0);
  FrameFilter filter;
  if (!parse_frame_filter(count, words, next, filter)) return report_error(0);
  forget_frames();
  switch (qualifier) {
    case HISTORY_MACHINE: list_machine(range, filter); break;
    case HISTORY_DISASSEMBLE: list_instructions(range, filter); break;
    default: list_source_lines(range, filter); break;
  }
  return 1;
}
