#include "shell/address.h"

#include <cstdio>
#include <cstring>

#include "shell/hooks.h"

const char* address_space_prefix(uint16_t space) {
  switch (space) {
    case SPACE_UD: return "UD:";
    case SPACE_UP: return "UP:";
    case SPACE_SD: return "SD:";
    case SPACE_SP: return "SP:";
    // P and D name a space by the CPU's current mode; whether the target is
    // running does not matter here, only its status register.
    case SPACE_P: return hook_supervisor_mode() ? "SP:" : "UP:";
    case SPACE_D: return hook_supervisor_mode() ? "SD:" : "UD:";
    default: return "";
  }
}

char* format_address(char* out, size_t size, uint32_t address, uint16_t space) {
  // What snprintf(out, size, "%s%06lX", prefix, address) writes, without its
  // format parsing (every listing line has an address).
  static constexpr char digits[] = "0123456789ABCDEF";
  char text[16];
  const char* prefix = address_space_prefix(space);
  const size_t n = std::strlen(prefix);
  std::memcpy(text, prefix, n);
  for (int i = 0; i < 6; ++i) text[n + i] = digits[(address >> (20 - 4 * i)) & 0xF];
  const size_t length = n + 6;
  if (size == 0) return out;
  const size_t kept = length < size - 1 ? length : size - 1;
  std::memcpy(out, text, kept);
  out[kept] = '\0';
  return out;
}

void format_address(std::string& out, uint32_t address, uint16_t space) {
  char buf[16];
  out = format_address(buf, sizeof buf, address, space);
}
