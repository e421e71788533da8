// What the symbol benchmarks measure of the process's memory: the heap in
// use (mallinfo2, small and mapped blocks) and the resident set.
#pragma once
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

inline size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

inline size_t resident_bytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}
