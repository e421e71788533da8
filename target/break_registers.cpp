// The register displays of the break report and STEP, made by the register
// commands.
#include "target/break_registers.h"

#include "commands/memory/register_display.h"

bool format_register_display(std::string& text, bool full) {
  return (full ? format_registers(text) : format_registers_changed(text)) != 0;
}
