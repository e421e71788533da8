/*
 * Connects the two target-memory commands to the shell's dispatcher and can put their shared
 * global state back to its defaults.
 */
#include "asm68k/asm_commands.h"

#include "shell/dispatch.h"
#include "shell/keywords.h"
#include "shell/line_editor.h"

void install_asm_commands() {
  install_target_handler(ICE_DISASSEMBLE, disassemble_command);
  install_target_handler(ICE_ASSEMBLE, assemble_command);
}

void reset_asm_commands() {
  disassemble_position = DisassemblePosition{};
  disassemble_hooks = DisassembleHooks{};
  assemble_line_reader = read_input_line;
}
