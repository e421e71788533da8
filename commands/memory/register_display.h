// The three register displays of the user program's CPU:
//   full     D0-D7, A0-A7, PC, SSP, USP, the flags and SR (and on a 68010
//            VBR, SFC, DFC); used by REGISTER, STEP and the break report;
//   compact  the same layout with every register that has not changed since
//            it was last shown replaced by dots; used by STEP between full
//            displays;
//   raw      one line of hex values for $$REGISTER.
// The full and the compact display remember the values they showed.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "commands/memory/register_tables.h"

struct LastShownRegisters {
  std::array<uint32_t, DISPLAYED_REGISTERS> value{};  // in display order
  uint32_t sr = 0;
  std::array<uint32_t, 3> value_68010{};  // VBR, SFC, DFC
};
extern LastShownRegisters last_shown_registers;

// The full display into `text`; returns its length. On a failed register
// read the text is empty, error -40 is formatted and the result is 0.
int16_t format_registers(std::string& text);
// The compact display; same results.
int16_t format_registers_changed(std::string& text);
// The $$REGISTER line; 0 with the read error formatted when a read fails.
int16_t format_registers_raw(std::string& text);
