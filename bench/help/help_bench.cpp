// HElp on the delivered help file (data/kev68k.hlp): the whole file shown
// topic by topic, as a user asking for every command in turn would, through
// the command itself (file search, index walk, section read, layout and the
// captured screen) and through the reader alone (no search, no output).
// One iteration is every topic of the index and the general text; the
// time per iteration is the time of the whole file.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "language/help_file.h"
#include "language/session_commands.h"
#include "platform/terminal.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "shell/state.h"

namespace {

const char* const HELP_FILE = KEV_SOURCE_DIR "/data/kev68k.hlp";

// The index lines of the help file.
std::vector<std::string> topics() {
  std::vector<std::string> names;
  FILE* f = std::fopen(HELP_FILE, "r");
  if (!f) return names;
  std::array<char, 256> line{};
  while (std::fgets(line.data(), static_cast<int>(line.size()), f)) {
    std::string name = line.data();
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (name.empty() || name == "end") break;
    names.push_back(name);
  }
  std::fclose(f);
  return names;
}

void BM_HelpCommandEveryTopic(benchmark::State& state) {
  const std::vector<std::string> names = topics();
  if (names.empty()) {
    state.SkipWithError("no help file");
    return;
  }
  std::string screen;
  reset_shell_state();
  install_session_commands();
  shell.program_name = "kev68k";
  shell.saved_path = KEV_SOURCE_DIR "/data";
  terminal_capture_output(&screen);
  size_t shown = 0;
  for (auto _ : state) {
    screen.clear();
    shell.command_line = "HELP";
    execute_line();
    for (const std::string& name : names) {
      shell.command_line = "HELP " + name;
      execute_line();
    }
    shown = screen.size();
  }
  terminal_capture_output(nullptr);
  if (shown == 0 || screen.find("error.") != std::string::npos) state.SkipWithError("a topic was not shown");
  state.counters["topics"] = static_cast<double>(names.size());
  state.counters["bytes_shown"] = static_cast<double>(shown);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size() + 1));
  reset_shell_state();
}
BENCHMARK(BM_HelpCommandEveryTopic)->Unit(benchmark::kMillisecond);

void BM_HelpReaderEveryTopic(benchmark::State& state) {
  const std::vector<std::string> names = topics();
  std::vector<char> buffer(HELP_BUFFER_SIZE);
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& name : names) {
      FILE* f = std::fopen(HELP_FILE, "r");
      if (!f) break;
      found += help_read_topic(f, name.c_str(), buffer.data()) == HELP_OK;
      benchmark::DoNotOptimize(help_topic_lines(buffer.data()));
      std::fclose(f);
    }
  }
  if (names.empty() || found != names.size()) state.SkipWithError("a topic was not found");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_HelpReaderEveryTopic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
