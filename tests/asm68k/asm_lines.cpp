// Assembles lines read from standard input, one per line, each at the
// address given on the command line plus 16 bytes per line, and prints the
// words of each (or "ERROR <message>"). Used by the comparison with the GNU
// assembler (tests/asm68k/oracle/gas_oracle.py).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "asm68k/assembler.h"

int main(int argc, char** argv) {
  uint32_t address = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 16)) : 0;
  uint16_t cpu = argc > 2 ? static_cast<uint16_t>(std::atoi(argv[2])) : 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    uint16_t code[5];
    uint16_t length;
    bool produced;
    std::string error;
    if (!assemble(address, line, code, length, produced, error, cpu)) {
      std::printf("ERROR %s\n", error.c_str());
    } else {
      for (int i = 0; i < length; ++i) std::printf("%s%04X", i ? " " : "", code[i]);
      std::printf("\n");
    }
    address += 16;
  }
  return 0;
}
