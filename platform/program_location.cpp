/*
 * Derives the program's directory from the Linux link /proc/self/exe.
 */
#include "platform/program_location.h"

#include <unistd.h>

#include <array>

std::string program_directory() {
  std::array<char, 4096> path{};
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  std::string dir(path.data(), static_cast<size_t>(n));
  size_t slash = dir.find_last_of('/');
  if (slash == std::string::npos) return {};
  // A program at /kev gives "/", one at /opt/kev gives "/opt".
  return slash == 0 ? std::string("/") : dir.substr(0, slash);
}
