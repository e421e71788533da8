// boardbench IMAGE [CASE]: runs a flat 68000 image on the whole simulated
// board, set up through the board's ports the way the debugger sets it up,
// with every analysis unit busy, and reports the speed.
//
// The board: a target of 16 MB RAM, the first 512 KB mapped to emulation
// memory (RW), four event channels holding break events that never fire,
// trace recording (autostart) and a coverage unit on the program's page.
// CASE says where the break events are: "far" (the default) on words of a
// page the program never touches; "code-page" one of them on an unused word
// (a vector) of the code's own 4 KB page, so that the code's cycles go
// through the channel lookup; "code-data" one of them a data-compare event
// over the whole code that never matches, so that every fetch takes the
// channels' full path.
// The image is written at address 0 through the monitor, SSP and PC are taken
// from its reset vectors, and the program runs until it executes STOP.
//
// The instruction count comes from a run of the same image on the bare CPU
// core (the program is deterministic; the two D0 results must agree), so the
// board run itself is timed without any counting added to it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sim/board/board.h"
#include "sim/cpu/cpu.h"
#include "tests/sim_board/analysis_host.h"
#include "tests/sim_board/board_core_host.h"

namespace {

constexpr uint32_t RAM_BYTES = 16u << 20;

// The bare core on plain RAM: only for counting the image's instructions.
struct RamBus {
  std::vector<uint8_t> ram = std::vector<uint8_t>(RAM_BYTES, 0);
  uint16_t read(m68k::CpuState&, uint32_t a, unsigned, unsigned access) {
    a &= RAM_BYTES - 1;
    if ((access & m68k::ACC_WORD) == m68k::ACC_WORD)
      return static_cast<uint16_t>(ram[a & ~1u] << 8 | ram[a | 1u]);
    return (access & m68k::ACC_UDS) ? static_cast<uint16_t>(ram[a] << 8) : ram[a];
  }
  void write(m68k::CpuState&, uint32_t a, unsigned, unsigned access, uint16_t d) {
    a &= RAM_BYTES - 1;
    if (access & m68k::ACC_UDS) ram[a & ~1u] = static_cast<uint8_t>(d >> 8);
    if (access & m68k::ACC_LDS) ram[a | 1u] = static_cast<uint8_t>(d);
  }
  unsigned acknowledge(m68k::CpuState&, unsigned) { return m68k::IACK_AUTOVECTOR; }
  bool instruction(m68k::CpuState&, uint32_t, uint16_t) { return true; }
  void reset_out(m68k::CpuState&) {}
};

bool count_bare(const std::vector<uint8_t>& image, uint64_t& instructions, uint32_t& d0) {
  auto bus = std::make_unique<RamBus>();
  std::copy(image.begin(), image.end(), bus->ram.begin());
  auto cpu = std::make_unique<m68k::Cpu<RamBus>>(*bus, m68k::Model::MC68000);
  cpu->reset();
  for (int slice = 0; slice < 100000; ++slice) {
    cpu->run(10000000);
    if (cpu->state != m68k::RUN_NORMAL) break;
  }
  if (cpu->state != m68k::RUN_STOPPED) return false;
  instructions = cpu->instructions;
  d0 = cpu->d[0];
  return true;
}

uint32_t be32(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<uint32_t>(v[at] << 24 | v[at + 1] << 16 | v[at + 2] << 8 | v[at + 3]);
}

// The event-trace and trace write pointers: both stand still only when the
// CPU makes no bus cycles (STOP).
uint32_t trace_pointers() {
  return static_cast<uint32_t>(board_in(0x190) | board_in(0x191) << 8 | board_in(0x192) << 16 |
                               board_in(0x193) << 24);
}

int fail(const char* what) {
  std::fprintf(stderr, "boardbench: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string where = argc == 3 ? argv[2] : "far";
  if ((argc != 2 && argc != 3) || (where != "far" && where != "code-page" && where != "code-data")) {
    std::fprintf(stderr, "usage: boardbench IMAGE [far|code-page|code-data]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail("cannot open the image");
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (image.size() < 8 || image.size() > RAM_BYTES) return fail("the image must hold 8 bytes to 16 MB");

  uint64_t instructions = 0;
  uint32_t bare_d0 = 0;
  if (!count_bare(image, instructions, bare_d0)) return fail("the image does not stop on the bare core");

  // Target model: 16 MB of RAM, powered.
  char model_path[] = "/tmp/boardbench-XXXXXX";
  const int fd = mkstemp(model_path);
  if (fd < 0) return fail("cannot create the target model file");
  close(fd);
  {
    std::ofstream model(model_path);
    model << "power on\nclock 10\nram 0 16M\n";
  }
  board_test::Host host;
  const bool up = board_test::power_up(host, 512, 68000, model_path);
  std::remove(model_path);
  if (!up) return fail("board_init failed");

  // Units as the debugger starts them, then the settings of this run.
  ahost::g_board_ports = true;
  ahost::init_units();
  ahost::g_shadow.emuctl = host.emuctl;
  ahost::coverage_init();
  host.map_all(0, 4096, 3);    // all pages target memory (US) ...
  host.map_all(0, 128, 2, 0);  // ... the first 512 KB emulation memory (RW)
  for (unsigned n = 0; n < 4; ++n) {
    ahost::Event quiet;  // a break on a word nobody touches
    quiet.start = quiet.end = 0xFF0000u + 0x100u * n;
    if (n == 0 && where == "code-page") quiet.start = quiet.end = 0x3FEu;  // vector 255's low word
    if (n == 0 && where == "code-data") {
      quiet.start = 0x400u;  // the code and its constants
      quiet.end = static_cast<uint32_t>(image.size() - 1);
      quiet.data_low = quiet.data_high = 0xA5C3u;
    }
    ahost::program_channel(n, quiet, ahost::USE_BREAK);
  }
  ahost::coverage_program_unit(0, ahost::FC_SP, 0x00, ahost::ST_ANY);

  // The image through the monitor, 4 KB per transaction.
  for (size_t at = 0; at < image.size(); at += 4096) {
    const size_t n = std::min<size_t>(4096, image.size() - at);
    std::vector<uint8_t> chunk(image.begin() + static_cast<long>(at),
                               image.begin() + static_cast<long>(at + n));
    uint32_t next = 0;
    if (host.write_memory(5, static_cast<uint32_t>(at), chunk, 1, next) != 0)
      return fail("loading the image failed");
  }
  if (!host.write_register(31, 0x2700) || !host.write_register(18, be32(image, 0)) ||
      !host.write_register(19, be32(image, 4)))
    return fail("setting the registers failed");

  ahost::trace_clear();
  ahost::perf_restart();
  ahost::prepare_run();
  const auto t0 = std::chrono::steady_clock::now();
  if (!host.start_run()) return fail("the run command failed");
  uint32_t last = trace_pointers();
  for (;;) {
    board_delay(100000);  // 100 ms of board time
    if (!host.is_running()) return fail("the program stopped on a break");
    const uint32_t now = trace_pointers();
    if (now != last) {
      last = now;
      continue;
    }
    // No bus cycle in a whole slice: check for STOP (the word 4 bytes before
    // the PC), else carry on.
    host.stop_pulse();
    if (!host.wait_stopped()) return fail("the program does not stop");
    const uint32_t pc = host.reg(19);
    if (host.read_word(6, pc - 4) == 0x4E72) break;
    ahost::prepare_run();
    if (!host.start_run()) return fail("the run command failed");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const uint32_t d0 = host.reg(1);
  std::printf("D0=%08X instructions=%llu seconds=%.3f mips=%.1f\n", d0,
              static_cast<unsigned long long>(instructions), seconds, instructions / seconds / 1e6);
  if (d0 != bare_d0) {
    std::fprintf(stderr, "boardbench: D0 differs from the bare core's %08X\n", bare_d0);
    return 1;
  }
  return 0;
}
