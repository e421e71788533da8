// The break report: what the user sees when the program stopped on its own
// or was stopped: the registers, the instruction at the stop address and a
// line naming the cause.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The full register display, the instruction line and the cause line.
// Returns the length; 0 with an empty text when the registers could not be
// read (the error is then formatted).
size_t format_break_report(std::string& text);

// The instruction at the PC: address (space P), the symbol there and the
// disassembled instruction, or "****" when its words could not all be read.
// After a double bus fault the PC is not trusted and "**:******" is shown.
size_t format_instruction_line(std::string& text);

// "<", the causes of the status word, "Break>\n".
std::string format_cause_line(uint16_t status, const std::string& event_name);
