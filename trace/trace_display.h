// The three displays of the trace memory, between trace_open and
// trace_close: /MACHINE lists the bus cycles; /DISASSEMBLE groups the
// instruction fetches into instructions (leaving out the words prefetched
// after a change of flow that never ran), disassembles them and lists the
// data cycles between them; /VIEW lists the source lines that ran.
//
// Points count back from the newest frame (1); every display runs from the
// older point down to the newer one, in the order of execution.
#pragma once
#include <cstdint>
#include <string>

#include "trace/trace_buffer.h"

// Qualifier values of HISTORY.
enum HistoryQualifier : int16_t {
  HISTORY_SETTINGS = 0,  // no qualifier
  HISTORY_SIZE = 1,
  HISTORY_MACHINE = 2,
  HISTORY_DISASSEMBLE = 3,
  HISTORY_SHOW = 4,
  HISTORY_SET = 5,
  HISTORY_VIEW = 6,
};

// The display for qualifier 2, 3 or 6 with the words after the qualifier
// (point range, then filter groups). Prints its errors; returns 0 after one.
int16_t history_display(int16_t qualifier, int16_t count, char** words);

// A reconstructed instruction.
struct InstructionEntry {
  uint16_t point = 0;  // of its opcode frame
  uint8_t flags = 0;   // the marks of its frames, merged
  uint32_t address = 0;
  uint8_t function_code = 0;
  uint16_t words[5] = {0, 0, 0, 0, 0};
  uint16_t length = 0;  // words fetched for it
  bool truncated = false;
};

// The line of a frame that is not part of an instruction (with the pause
// line after it when the frame carries the pause mark).
std::string format_cycle_line(uint16_t point, const TraceRecord& record);
// The line of an instruction (without its source line).
std::string format_instruction_entry(const InstructionEntry& entry);
