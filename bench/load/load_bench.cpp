// LOAD of a 4 MB S-record file: the whole path (parse, gather into 1024-byte
// blocks, monitor writes over the mailbox into the simulated board's
// emulation memory), and the parse-and-gather path alone. run.sh gives it
// its standard input from /dev/null, as a scripted session has a file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "objfiles/object_lines.h"
#include "objfiles/objfile_commands.h"
#include "objfiles/record_parsers.h"
#include "objfiles/record_writers.h"
#include "objfiles/transfer_buffer.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/startup.h"
#include "shell/tokenizer.h"
#include "target/memory_map.h"
#include "target/startup.h"

namespace {

constexpr size_t FILE_SIZE = 4u << 20;
constexpr uint32_t EMULATION_SIZE = 0x80000;  // the 512 KB of emulation memory

// S2 records of 240 bytes cycling through the emulation memory until the
// file holds 4 MB, then an S8 end record.
const std::string& object_file() {
  static std::string name;
  if (!name.empty()) return name;
  char templ[] = "/tmp/kevloadXXXXXX.abs";
  const int fd = mkstemps(templ, 4);
  if (fd < 0) std::abort();
  close(fd);
  name = templ;
  FILE* f = std::fopen(name.c_str(), "w");
  RecordWriter writer{FORMAT_MOTOROLA, 3, 0x400};
  ObjectRecord r;
  r.kind = RECORD_DATA;
  std::string line;
  size_t written = 0;
  uint32_t address = 0;
  uint32_t seed = 1;
  while (written < FILE_SIZE) {
    r.address = address;
    r.count = 240;
    for (uint16_t i = 0; i < r.count; ++i) {
      seed = seed * 1103515245u + 12345u;
      r.data[i] = static_cast<uint8_t>(seed >> 24);
    }
    format_record_line(writer, r, line);
    std::fputs(line.c_str(), f);
    written += line.size();
    address = (address + 240) % (EMULATION_SIZE - 240);
  }
  ObjectRecord end;
  end.kind = RECORD_END;
  format_record_line(writer, end, line);
  std::fputs(line.c_str(), f);
  std::fclose(f);
  std::atexit([] { std::remove(name.c_str()); });
  return name;
}

size_t file_bytes(const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "r");
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return static_cast<size_t>(size);
}

void BM_LoadIntoEmulationMemory(benchmark::State& state) {
  // The program's own console set-up, when the keys come from a file as in
  // a scripted run: LOAD's key check before each line then asks no more of
  // the system than it does there. (From a terminal the check reads the
  // keyboard, as an interactive LOAD does.)
  if (!isatty(STDIN_FILENO)) terminal_init();
  PortBackendConfig config;
  std::string message;
  if (!start_port_backend(config, message) || initialise_board_and_units() != 1) {
    state.SkipWithError("the simulated board did not start");
    return;
  }
  reset_shell_state();
  console_reset();
  uint32_t failed = 0;
  map_set_range(0, 0, EMULATION_SIZE - 1, ATTR_RW, failed);
  const std::string& name = object_file();
  const std::string command = "LOAD \"" + name + "\"";
  std::string screen;
  terminal_capture_output(&screen);
  for (auto _ : state) {
    CommandWords words;
    split_command_words(command.c_str(), words);
    if (load_command(words.count, words.words.data()) != 1) {
      terminal_capture_output(nullptr);
      state.SkipWithError(screen.c_str());
      return;
    }
    screen.clear();
  }
  terminal_capture_output(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_bytes(name)));
}
BENCHMARK(BM_LoadIntoEmulationMemory)->Unit(benchmark::kMillisecond);

int16_t discard_block(void* context, uint32_t, const uint8_t*, uint16_t count) {
  *static_cast<uint64_t*>(context) += count;
  return 1;
}

void BM_ParseAndGatherOnly(benchmark::State& state) {
  const std::string& name = object_file();
  uint64_t delivered = 0;
  for (auto _ : state) {
    FILE* f = std::fopen(name.c_str(), "r");
    RecordStore store;
    store.sink = discard_block;
    store.context = &delivered;
    reset_record_store(store);
    IntelSegmentState segments;
    ObjectLine line;
    ObjectRecord record;
    while (read_object_line(f, line) == LineRead::got_line) {
      parse_record(FORMAT_MOTOROLA, line.c_str(), record, segments);
      store_record(store, record);
    }
    record.kind = RECORD_END_OF_INPUT;
    store_record(store, record);
    std::fclose(f);
  }
  benchmark::DoNotOptimize(delivered);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_bytes(name)));
}
BENCHMARK(BM_ParseAndGatherOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
