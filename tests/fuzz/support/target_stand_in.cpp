// The stand-in target access of target_stand_in.h.
#include "tests/fuzz/support/target_stand_in.h"

#include <cstring>
#include <string>

#include "shell/errors.h"
#include "shell/line_editor.h"
#include "target/board.h"
#include "target/target_access.h"

TargetStandIn target_stand_in;
bool force_setting = false;

// Mixing in the higher address bits makes bytes 256 apart differ: in space 0, address 0 gives 0
// and address 0x100 gives 1.
uint8_t stand_in_byte(uint8_t space, uint32_t address) {
  return static_cast<uint8_t>((address * 7u) ^ (address >> 8) ^ space);
}

// Repeats the id in all four bytes: id 3 gives 0x03030303.
uint32_t stand_in_register(uint8_t id) { return 0x01010101u * id; }

uint32_t read_memory(uint8_t space, uint32_t address, uint32_t unit_count, int unit_size, void* buffer,
                     bool) {
  // Recorded before the check for a board, so that a failed read can be checked too.
  target_stand_in.memory_reads.push_back(StandInRead{space, address, unit_count, unit_size});
  if (!target_stand_in.present) {
    format_error(ERR_TARGET_FAULT);
    return 0;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t u = 0; u < unit_count; ++u) {
    uint32_t value = 0;
    // Builds the unit with its lowest address in the top byte, so bytes 0x12, 0x34 give 0x1234.
    // The mask wraps addresses at 24 bits: 0 follows 0xFFFFFF.
    for (int b = 0; b < unit_size; ++b)
      value = (value << 8) |
              stand_in_byte(space, (address + u * static_cast<uint32_t>(unit_size) + b) & 0xFFFFFF);
    if (unit_size == 1) {
      out[u] = static_cast<uint8_t>(value);
    } else if (unit_size == 2) {
      const uint16_t half = static_cast<uint16_t>(value);
      // The unit is stored in the host's byte order; memcpy avoids needing an aligned buffer.
      std::memcpy(out + 2 * u, &half, 2);
    } else {
      std::memcpy(out + 4 * u, &value, 4);
    }
  }
  return unit_count;
}

bool read_register(uint8_t id, uint32_t& value) {
  target_stand_in.register_reads.push_back(id);
  if (!target_stand_in.present) {
    format_error(ERR_TARGET_FAULT);
    return false;
  }
  value = stand_in_register(id);
  return true;
}

bool supervisor_mode() { return true; }
bool is_running() { return false; }

// No answer lines either: a reader asking for one meets an aborted input.
int16_t read_input_line(std::string&) { return 0; }
