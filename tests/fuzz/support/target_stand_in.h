// Target access for fuzz targets that have no board (target/target_access.h,
// is_running of target/board.h, read_input_line of shell/line_editor.h).
// While `present` is false there is no board at all: every memory and
// register read fails with the monitor's no-answer error (-40), as with a
// board that does not answer, and supervisor_mode() is true, as the monitor
// interface gives it then. While it is true a stopped target answers: each
// byte's value follows from its address and space, each register's from
// its id. Every read is recorded, for the target to check.
#pragma once
#include <cstdint>
#include <vector>

struct StandInRead {
  uint8_t space;
  uint32_t address;
  uint32_t unit_count;
  int unit_size;
};

struct TargetStandIn {
  bool present = false;
  std::vector<StandInRead> memory_reads;
  std::vector<uint8_t> register_reads;
};
extern TargetStandIn target_stand_in;

// The byte the present target holds at `address` in `space`.
uint8_t stand_in_byte(uint8_t space, uint32_t address);
// The value of register `id` on the present target.
uint32_t stand_in_register(uint8_t id);
