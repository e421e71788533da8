#include "mkload/temp_files.h"

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <csignal>
#include <cstring>

namespace {

// Fixed storage, so that the signal handler can walk it without allocating.
// The sort keeps at most 254 run files plus a handful of others alive.
constexpr int MAX_TRACKED = 320;
constexpr size_t MAX_PATH = 4096;

struct TrackedFile {
  volatile sig_atomic_t used;
  std::array<char, MAX_PATH> name;
};

std::array<TrackedFile, MAX_TRACKED> tracked{};

extern "C" void cleanup_and_reraise(int sig) {
  for (auto& t : tracked) {
    if (t.used) {
      unlink(t.name.data());
      t.used = 0;
    }
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

uint16_t track_file(const std::string& name) {
  if (name.size() >= MAX_PATH) return 0;
  for (auto& t : tracked) {
    if (!t.used) {
      std::memcpy(t.name.data(), name.c_str(), name.size() + 1);
      t.used = 1;
      return 1;
    }
  }
  return 0;
}

void untrack_file(const std::string& name) {
  for (auto& t : tracked) {
    if (t.used && name == t.name.data()) {
      t.used = 0;
      return;
    }
  }
}

void remove_tracked_file(const std::string& name) {
  unlink(name.c_str());
  untrack_file(name);
}

void remove_all_tracked_files() {
  for (auto& t : tracked) {
    if (t.used) {
      unlink(t.name.data());
      t.used = 0;
    }
  }
}

int tracked_file_count() {
  int n = 0;
  for (auto& t : tracked) n += t.used ? 1 : 0;
  return n;
}

void install_cleanup_on_signals() {
  struct sigaction sa {};
  sa.sa_handler = cleanup_and_reraise;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    // A signal the caller chose to ignore stays ignored (a write then fails
    // with an error instead, which the converter reports).
    if (old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}
