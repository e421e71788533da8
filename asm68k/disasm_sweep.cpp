// Disassembles every first word 0x0000-0xFFFF, each followed by four
// extension words, and writes one line per word:
//   <address> <w0> <w1> <w2> <w3> <w4> <length> <text>
// Each instruction sits in its own 16-byte slot starting at the base address,
// so a reference disassembler can be given the same bytes (see
// tests/asm68k/oracle). Options: --cpu=0|1, --ext=fixed|random, --seed=N,
// --base=HEX, --binary=FILE (also write the slots as big-endian bytes).
// With --image=FILE it instead lists the big-endian code in FILE from its
// first word on, one instruction after another (address = base + offset).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "asm68k/disassembler.h"

int main(int argc, char** argv) {
  int cpu = 0;
  bool random = false;
  uint32_t seed = 1;
  uint32_t base = 0x1000;
  const char* binary = nullptr;
  const char* image = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strncmp(a, "--cpu=", 6))
      cpu = std::atoi(a + 6);
    else if (!std::strcmp(a, "--ext=random"))
      random = true;
    else if (!std::strcmp(a, "--ext=fixed"))
      random = false;
    else if (!std::strncmp(a, "--seed=", 7))
      seed = static_cast<uint32_t>(std::strtoul(a + 7, nullptr, 10));
    else if (!std::strncmp(a, "--base=", 7))
      base = static_cast<uint32_t>(std::strtoul(a + 7, nullptr, 16));
    else if (!std::strncmp(a, "--binary=", 9))
      binary = a + 9;
    else if (!std::strncmp(a, "--image=", 8))
      image = a + 8;
    else {
      std::fprintf(stderr,
                   "usage: disasm_sweep [--cpu=0|1] [--ext=fixed|random] [--seed=N] "
                   "[--base=HEX] [--binary=FILE] [--image=FILE]\n");
      return 2;
    }
  }
  if (image) {
    FILE* f = std::fopen(image, "rb");
    if (!f) {
      std::perror(image);
      return 1;
    }
    std::vector<uint16_t> code;
    int hi, lo;
    while ((hi = std::fgetc(f)) != EOF && (lo = std::fgetc(f)) != EOF)
      code.push_back(static_cast<uint16_t>(hi << 8 | lo));
    std::fclose(f);
    for (size_t i = 0; i + 5 <= code.size();) {
      std::string text;
      uint16_t length = 1;
      disassemble(base + 2 * static_cast<uint32_t>(i), &code[i], text, length, static_cast<uint16_t>(cpu));
      std::printf("%06X %04X %04X %04X %04X %04X %u %s\n", base + 2 * static_cast<uint32_t>(i), code[i],
                  code[i + 1], code[i + 2], code[i + 3], code[i + 4], length, text.c_str());
      i += length ? length : 1;
    }
    return 0;
  }
  FILE* bin = binary ? std::fopen(binary, "wb") : nullptr;
  uint32_t state = seed ? seed : 1;
  auto next = [&state]() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<uint16_t>(state >> 8);
  };
  // Fixed extension words: small positive values that exercise every field
  // (brief index words D1.W+4, D2.W+6 ...; register masks A4/D2 ...).
  const uint16_t fixed[4] = {0x1004, 0x2006, 0x300A, 0x0012};
  for (uint32_t op = 0; op <= 0xFFFF; ++op) {
    uint16_t w[8] = {static_cast<uint16_t>(op), 0, 0, 0, 0, 0x4E71, 0x4E71, 0x4E71};
    for (int k = 0; k < 4; ++k) w[k + 1] = random ? next() : fixed[k];
    uint32_t address = base + op * 16;
    std::string text;
    uint16_t length = 0;
    disassemble(address, w, text, length, static_cast<uint16_t>(cpu));
    std::printf("%06X %04X %04X %04X %04X %04X %u %s\n", address, w[0], w[1], w[2], w[3], w[4], length,
                text.c_str());
    if (bin) {
      for (int k = 0; k < 8; ++k) {
        std::fputc(w[k] >> 8, bin);
        std::fputc(w[k] & 0xFF, bin);
      }
    }
  }
  if (bin) std::fclose(bin);
  return 0;
}
