// The ONBREAK table: up to 32 entries, kept packed in definition order, each
// a name pattern and the command line to run in place of the break report
// when an event break names a matching event.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "commands/control/stub_table.h"

constexpr int ONBREAK_COUNT = 32;

enum OnbreakState : int16_t { ONBREAK_ON = 1, ONBREAK_OFF = 2 };

struct OnbreakEntry {
  int16_t state = ONBREAK_ON;
  StubText pattern{};
  StubText command{};
};

struct OnbreakTable {
  std::array<OnbreakEntry, ONBREAK_COUNT> entry{};
  int count = 0;
};
extern OnbreakTable onbreak_table;

// The entry whose pattern is exactly `name`, or null.
OnbreakEntry* find_onbreak(const char* name);
// Gives the entry of that pattern the command and sets it ON, or appends a
// new entry ON. False with -63 (33rd entry) or -70 (a text does not fit)
// formatted; nothing is changed then.
bool define_onbreak(const char* name, const char* command);
// Deletes the entry; the later entries move up by one.
void delete_onbreak(OnbreakEntry& entry);
void clear_onbreak_table();

// The command of the last-defined ON entry whose pattern matches the event
// name ("*" any run of characters, "?" one; a leading "~" is part of the
// name), or false.
bool onbreak_command_for(const std::string& event_name, std::string& command);
