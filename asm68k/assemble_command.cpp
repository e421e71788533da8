// ASSEMBLE address
//
// Interactive assembly into target memory: each prompt shows the address,
// each line typed is assembled there and written, and the address moves on
// behind it. "^" goes back to the instruction before (up to 16 times); an
// empty line ends the command. A line that does not assemble shows its
// "ASM : " message and is asked for again at the same address.
#include <string>

#include "asm68k/asm_commands.h"
#include "asm68k/assemble_ring.h"
#include "asm68k/assembler.h"
#include "shell/address.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/line_editor.h"
#include "shell/values.h"
#include "target/board.h"
#include "target/target_access.h"

int16_t (*assemble_line_reader)(std::string& line) = read_input_line;

namespace {

bool blank_line(const std::string& line) { return line.find_first_not_of(" \t\r\n") == std::string::npos; }

bool step_back_line(const std::string& line) {
  size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] == '^';
}

}  // namespace

int16_t assemble_command(int16_t count, char** words) {
  if (count != 2) return report_error(ERR_SYNTAX);
  uint32_t address = 0;
  uint8_t space = 0;
  if (!parse_program_address(words[1], address, space)) return report_error(0);
  // Instructions lie on word boundaries: nothing typed could be written here.
  if (address & 1) return report_error_address(ERR_ILLEGAL_ACCESS, address, space);

  const uint16_t processor = cpu_is_68010 ? 1 : 0;
  AssembleRing ring;
  for (;;) {
    std::string prompt;
    format_address(prompt, address, space);
    prompt += "  ";
    show_prompt(prompt.c_str());

    std::string line;
    if (!assemble_line_reader(line)) return 0;
    if (blank_line(line)) return 1;
    if (step_back_line(line)) {
      ring_step_back(ring, &address);  // nothing remembered: stay here
      continue;
    }

    uint16_t code[MAX_INSTRUCTION_WORDS] = {0, 0, 0, 0, 0};
    uint16_t length = 0;
    bool produced = false;
    std::string message;
    if (!assemble(address, line, code, length, produced, message, processor)) {
      message += '\n';
      if (!put_text(message.c_str())) return 0;
      continue;
    }
    if (!produced || length == 0) continue;  // a label or a comment only

    uint32_t written = write_memory(space, address, length, 2, code, true, force_setting);
    if (written < length) return report_error(0);
    ring_remember(ring, address);
    address = (address + 2u * length) & 0xFFFFFF;
  }
}
