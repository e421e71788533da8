#include "shell/address.h"

#include <cstdio>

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
  std::snprintf(out, size, "%s%06lX", address_space_prefix(space),
                static_cast<unsigned long>(address & 0xFFFFFFu));
  return out;
}

void format_address(std::string& out, uint32_t address, uint16_t space) {
  char buf[16];
  out = format_address(buf, sizeof buf, address, space);
}
