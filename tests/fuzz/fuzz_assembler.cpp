// libFuzzer target for the line assembler and the disassembler: the first
// byte picks the CPU (68000 or 68010), the rest is one line as ASSEMBLE
// reads it, with no symbol table attached. Traps when
//   - a line fails without an "ASM : " message;
//   - a line that assembles gives fewer than 1 or more than 5 words;
//   - the words do not disassemble, or disassemble to another length;
//   - the disassembled text does not assemble back to the same words.
// Libraries: kevasm
#include <cstdint>
#include <cstdlib>
#include <string>

#include "asm68k/assembler.h"
#include "asm68k/disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint16_t cpu = data[0] & 1;
  std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  uint16_t code[5], again[5], length = 0, length2 = 0, shown = 0;
  bool produced = false;
  std::string error, text;
  if (!assemble(0x4000, line, code, length, produced, error, cpu)) {
    if (error.compare(0, 6, "ASM : ") != 0) std::abort();
    return 0;
  }
  if (!produced) return 0;
  if (length < 1 || length > 5) std::abort();
  if (!disassemble(0x4000, code, text, shown, cpu) || shown != length) std::abort();
  if (!assemble(0x4000, text, again, length2, produced, error, cpu) || length2 != length) std::abort();
  for (int i = 0; i < length; ++i)
    if (again[i] != code[i]) std::abort();
  return 0;
}
