// Target memory and register access through the monitor.
//
// Memory is read and written in units of 1, 2 or 4 bytes held in host order
// in the caller's buffer; each access is checked against the memory map and
// split at region boundaries. Failures are formatted with format_error and
// the caller prints them; the returned unit count says how far it got.
#pragma once
#include <cstdint>
#include <string>

#include "shell/address.h"

// Register ids of the monitor's register read and write.
enum RegisterId : uint8_t {
  REG_D0 = 1,
  REG_A0 = 9,
  REG_A7 = 16,
  REG_USP = 17,
  REG_SSP = 18,
  REG_PC = 19,
  REG_T = 20,
  REG_S = 21,
  REG_I = 22,
  REG_X = 23,
  REG_N = 24,
  REG_Z = 25,
  REG_V = 26,
  REG_C = 27,
  REG_VBR = 28,
  REG_SFC = 29,
  REG_DFC = 30,
  REG_SR = 31,
  REG_CCR = 32,
};

// The FOrce setting: memory access while the user program runs stops it,
// makes the access and starts it again. Callers pass it as `allow_stop`.
extern bool force_setting;

// What target access needs from the run engine, which fills it in.
struct TargetAccessHooks {
  // Starts the user program again after a FOrce stop. Null: the plain run
  // sequence (re-arm the trace, clear the break latches, send the run
  // command).
  bool (*restart_user_program)() = nullptr;
  // Stub opcodes in target memory (while the program runs or steps): the
  // ones an access of `bytes` bytes from `address` touches are taken out
  // before it (true when there were any) and put back after it, so that the
  // access sees and changes the user's own words. Null: no stubs.
  bool (*take_out_stubs)(uint32_t address, uint32_t bytes) = nullptr;
  void (*put_back_stubs)() = nullptr;
};
extern TargetAccessHooks target_access_hooks;

// Starts the user program again after a FOrce stop, through the hook when
// it is set.
bool restart_user_program();

uint32_t read_memory(uint8_t space, uint32_t address, uint32_t unit_count, int unit_size, void* buffer,
                     bool allow_stop);
uint32_t write_memory(uint8_t space, uint32_t address, uint32_t unit_count, int unit_size, const void* buffer,
                      bool verify, bool allow_stop);

bool read_register(uint8_t id, uint32_t& value);
bool write_register(uint8_t id, uint32_t value);

// The S bit of the target CPU; true when the monitor does not answer.
bool supervisor_mode();
// The space a memory access uses for a parsed code (1, 2, 5, 6 as given; 12
// by the S bit to SP or UP; anything else to SD or UD).
uint8_t resolve_space(uint8_t space);

// The map region of `address` in `space` (1, 2, 5 or 6): false with error
// -52 (guarded) or -53 (target memory without power); else the address after
// the region's last one.
bool check_region(uint8_t space, uint32_t address, uint32_t& region_end);
// The same, looking no further than `last_wanted` (see map_lookup_until).
bool check_region_until(uint8_t space, uint32_t address, uint32_t last_wanted, uint32_t& region_end);

// The firmware identification text, fetched once.
bool firmware_text(std::string& text);
// Forget the cached firmware text (board reset in tests).
void forget_firmware_text();

// Register 19 with the failure printed at once.
bool read_pc(uint32_t& value);
bool write_pc(uint32_t value);
