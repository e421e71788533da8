// The command-line options of kev68k. They choose the port backend and
// configure the simulated board; they come before the one optional batch
// file name. The board code reads them from `kev_options` when it starts.
#pragma once
#include <cstdint>
#include <string>

enum BoardBackend : int16_t { BOARD_SIM = 0, BOARD_ISA = 1 };
enum BoardPace : int16_t { PACE_AUTO = 0, PACE_REALTIME = 1, PACE_FAST = 2 };

constexpr int EMULATION_MEMORY_MAX_KB = 512;
// The board's memory comes in 64 KB groups, which is what the host's size
// probe counts; any other size would be measured short without a word.
constexpr int EMULATION_MEMORY_STEP_KB = 64;
constexpr int EMS_PAGES_MAX = 2048;  // 32 MB of 16 KB pages

struct KevOptions {
  BoardBackend board = BOARD_SIM;
  bool cpu_68010 = false;
  int emulation_memory_kb = EMULATION_MEMORY_MAX_KB;
  std::string target_file;     // empty: the default target model
  int ems_pages = 0;           // 0: no expanded memory
  BoardPace pace = PACE_AUTO;  // AUTO: realtime on a terminal, else fast
  std::string batch_file;      // empty: none
  bool gdb = false;            // --gdb: serve gdb after the start-up batch file, then end
  std::string gdb_endpoint;    // its "[ADDRESS:]PORT"
  bool help = false;
};
extern KevOptions kev_options;

// Parses argv (and the KEV_BOARD environment value, which --board
// overrides). Returns 1 when the program may start, 0 on an error (the
// reason in `error`).
int16_t parse_options(int argc, char** argv, const char* board_env, KevOptions& options, std::string& error);
// The usage text of --help and of an error.
std::string usage_text(const std::string& program);
// The pace to use: AUTO settled by whether standard input is a terminal.
BoardPace effective_pace(const KevOptions& options, bool interactive);
