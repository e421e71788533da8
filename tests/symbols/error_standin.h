// Test-only stand-in for the few error functions the symbol table calls, so
// that its tests link without the shell. Records the last formatted error.
#pragma once
#include <cstdint>
#include <string>

struct RecordedError {
  int16_t code = 0;  // 0: nothing formatted since the last reset
  std::string name;
};

const RecordedError& last_error();
void reset_last_error();
