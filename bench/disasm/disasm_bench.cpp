// Disassembly rate (and line assembly rate) over one megabyte of compiler output for the 68000
// (code68k.bin, built by make_image.sh): the instructions are taken in order,
// each starting where the previous one ended, as a listing would. The
// disassembler keeps renders it may meet again: BM_DisassembleImage starts
// every pass without them (a first listing), BM_DisassembleImageAgain keeps
// them from pass to pass (the same code listed again).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "asm68k/assembler.h"
#include "asm68k/disassembler.h"

#ifndef KEV_DISASM_IMAGE
#define KEV_DISASM_IMAGE "code68k.bin"
#endif

namespace {

std::vector<uint16_t> load_image() {
  std::vector<uint16_t> words;
  FILE* f = std::fopen(KEV_DISASM_IMAGE, "rb");
  if (!f) return words;
  int hi, lo;
  while ((hi = std::fgetc(f)) != EOF && (lo = std::fgetc(f)) != EOF)
    words.push_back(static_cast<uint16_t>(hi << 8 | lo));
  std::fclose(f);
  return words;
}

void list_image(benchmark::State& state, bool first_listing) {
  static const std::vector<uint16_t> image = load_image();
  if (image.size() < 16) {
    state.SkipWithError("code68k.bin not found");
    return;
  }
  int64_t instructions = 0;
  std::string text;
  for (auto _ : state) {
    if (first_listing) {
      state.PauseTiming();
      disassembler_forget_renders();
      state.ResumeTiming();
    }
    size_t i = 0;
    while (i + 5 <= image.size()) {
      uint16_t length = 1;
      disassemble(static_cast<uint32_t>(0x1000 + 2 * i), &image[i], text, length, 0);
      benchmark::DoNotOptimize(text.data());
      i += length ? length : 1;
      ++instructions;
    }
  }
  state.SetItemsProcessed(instructions);
  state.counters["instructions"] =
      static_cast<double>(instructions) / static_cast<double>(state.iterations());
}

void BM_DisassembleImage(benchmark::State& state) { list_image(state, true); }
BENCHMARK(BM_DisassembleImage)->Unit(benchmark::kMillisecond);

void BM_DisassembleImageAgain(benchmark::State& state) { list_image(state, false); }
BENCHMARK(BM_DisassembleImageAgain)->Unit(benchmark::kMillisecond);

// The line assembler on the texts of the first 20000 instructions of the
// image, each at its own address.
void BM_AssembleListing(benchmark::State& state) {
  static const std::vector<uint16_t> image = load_image();
  if (image.size() < 16) {
    state.SkipWithError("code68k.bin not found");
    return;
  }
  struct Line {
    uint32_t address;
    std::string text;
  };
  std::vector<Line> lines;
  for (size_t i = 0; i + 5 <= image.size() && lines.size() < 20000;) {
    std::string text;
    uint16_t length = 1;
    uint32_t address = static_cast<uint32_t>(0x1000 + 2 * i);
    if (disassemble(address, &image[i], text, length, 0)) lines.push_back({address, text});
    i += length ? length : 1;
  }
  int64_t assembled = 0;
  for (auto _ : state) {
    for (const Line& l : lines) {
      uint16_t code[5], length;
      bool produced;
      std::string error;
      assemble(l.address, l.text, code, length, produced, error, 0);
      benchmark::DoNotOptimize(code[0]);
      ++assembled;
    }
  }
  state.SetItemsProcessed(assembled);
}
BENCHMARK(BM_AssembleListing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
