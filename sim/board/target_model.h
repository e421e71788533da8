// The user's hardware on the far end of the emulation cable: its power, its
// clock, its own memory, its interrupt sources and the levels of its control
// pins.  Described by a small text file (one setting per line):
//
//   # comment (also after a setting)
//   power on|off
//   clock MHZ                    CPU clock for CLOCK 0 (external), e.g. 8 or 12.5
//   ram BASE SIZE [IMAGE]        target RAM; IMAGE is loaded at BASE
//   rom BASE SIZE [IMAGE]        target ROM (writes are acknowledged, not stored)
//   interrupt LEVEL [PERIOD_US]  a source at level 1-7: with a period it
//                                requests every PERIOD_US microseconds until
//                                acknowledged; without one it holds the level
//   pin BERR|RESET|HALT|BR high|low
//   extin high|low               level of the board's external event input
//
// Numbers are decimal, or hexadecimal with a "0x" or "$" prefix; sizes may end
// in K or M.  Regions must not overlap.  An image is a regular file of 1 byte
// up to the region's size, its path relative to the model file's folder.  The
// file itself is a regular file of at most 1 MB with at least one setting.
// A file starts from a powered 8 MHz target with no memory; without a file the
// target is powered, runs at 8 MHz and has 1 MB of RAM at 000000.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/word_memory.h"

struct TargetRegion {
  uint32_t base = 0;
  uint32_t size = 0;
  bool rom = false;
  WordMemory bytes;  // `size` bytes, big-endian target order
};

struct InterruptSource {
  uint8_t level = 0;           // 1..7
  uint32_t period_us = 0;      // 0 = a held level
  uint64_t period_clocks = 0;  // period in CPU clocks at the current clock
  uint64_t next_clock = 0;     // simulated time of the next request
  bool pending = false;        // requesting, not yet acknowledged
};

// Target pins as the PINSTAT / PINEN bit order has them.
constexpr uint8_t PIN_BERR = 0x01;
constexpr uint8_t PIN_RESET = 0x02;
constexpr uint8_t PIN_HALT = 0x04;
constexpr uint8_t PIN_BR = 0x08;

struct TargetModel {
  bool powered = true;
  uint32_t clock_hz = 8000000;
  std::vector<TargetRegion> regions;  // in address order, none overlapping
  std::vector<InterruptSource> sources;
  uint8_t pin_levels = 0x0F;  // 1 = high (inactive) for the four pins
  bool external_input_high = false;
  int last_region = -1;  // region of the last hit, tried first
};

// The target of a board without a model file.
void target_default(TargetModel& model);

// Reads a model file.  Returns non-zero on success; on failure `error` holds
// "FILE:LINE: what is wrong" (or "FILE: what", for a file that cannot be
// opened, is a directory or a device, is larger than 1 MB or holds no setting).
uint16_t target_load(const std::string& path, TargetModel& model, std::string& error);

// Parses model text (the file contents); `name` and `folder` are used for
// messages and for image paths.
uint16_t target_parse(const std::string& text, const std::string& name, const std::string& folder,
                      TargetModel& model, std::string& error);

// The region holding `address`, or nullptr (a binary search; the region of
// the last hit is tried first).
TargetRegion* target_region_at(TargetModel& model, uint32_t address);

// Highest interrupt level the target requests now (0 = none).
uint8_t target_irq_level(const TargetModel& model);
