// The stub table: up to 32 program addresses whose instruction is replaced
// by the stub opcode while the user program runs, each with the command line
// the host runs when the program reaches it.
//
// Stub opcodes are in target memory only between stubs_install and
// stubs_remove, that is while the user program runs or steps; every other
// time target memory holds the user's own words. A memory access made while
// they are in (a FOrce access, a display between two steps) takes the ones
// it touches out first and puts them back after it (stubs_take_out /
// stubs_put_back), so it too sees and changes the user's words.
//
// Nothing here prints except stubs_install and stubs_remove, which report a
// failed read or write of one stub at once and go on with the others.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "shell/state.h"

constexpr int STUB_COUNT = 32;
constexpr uint16_t STUB_OPCODE = 0x4848;
// The longest command line a stub or ONBREAK entry holds: a whole command line.
constexpr size_t STUB_TEXT_SIZE = COMMAND_LINE_MAX + 1;
using StubText = std::array<char, STUB_TEXT_SIZE>;

// The stub modes of the board (STUBCTL): the CPU that runs the program.
constexpr uint8_t STUB_MODE_OFF = 0;
constexpr uint8_t STUB_MODE_68000 = 1;
constexpr uint8_t STUB_MODE_68010 = 2;

enum StubState : int16_t { STUB_FREE = 0, STUB_OFF = 1, STUB_ON = 2 };

struct StubEntry {
  int16_t state = STUB_FREE;
  uint32_t address = 0;  // 24 bits used
  StubText command{};
  uint16_t saved_word = 0;  // the user's word while the stub opcode is in its place
  uint8_t space = 0;        // settled: UD, UP, SD or SP
  bool planted = false;     // the stub opcode is in target memory (saved_word holds the user's word)
  bool taken_out = false;   // planted, but taken out for the memory access in progress
  bool gdb_break = false;   // also (or only) a breakpoint of the gdb server, see gdb_break_set
};

extern std::array<StubEntry, STUB_COUNT> stub_table;

// Copies `text` into a stub or ONBREAK text; false when it does not fit.
bool copy_stub_text(StubText& to, const char* text);

// Whether the stub opcode can live at the address: the word there is read,
// the opcode written over it and the word written back, each verified.
// False with error -62 formatted.
bool stub_placement_test(uint32_t address, uint8_t space);

// The stub defined at this address and space, or null.
StubEntry* find_stub(uint32_t address, uint8_t space);
// Defines the stub (or gives an existing one at that address and space its
// new command) and sets it ON. False with -60 (table full) or -70 (the
// command does not fit) formatted; nothing is changed then.
bool define_stub(uint32_t address, uint8_t space, const char* command);
// Frees the entry; the caller has taken any opcode out of memory first.
void free_stub(StubEntry& entry);
int defined_stub_count();

// Before GO and STEP: the placement test of every ON stub (false with -62
// formatted at the first that fails, nothing written), then the stub mode
// and the opcodes. True when the run may start.
bool stubs_install();
// After every run and every failed GO or STEP: the user's words back in
// place of the opcodes. Only stubs actually in memory are written, so a
// second call does nothing.
void stubs_remove();
// Whether any stub opcode is in target memory.
bool stubs_in_memory();

// The command of the ON stub at the stop address (24 bits compared), or
// false. Of two stubs at the address in different spaces the one in the
// program space of the stop wins.
bool stub_command_at(uint32_t address, std::string& command);

// The software breakpoints of the gdb server share the table with the stubs,
// and so the planting of the opcode before a run and its taking out around
// memory accesses, but they are no stubs: STUB neither lists, counts nor
// switches them, a stop at one runs no command and skips no instruction, and
// a stub at the same address gives way to it (stub_command_at finds none
// there). One entry may hold a stub and a gdb breakpoint at once; the
// breakpoint uses the entry's space, or the program space by the S bit when
// the entry is its own. They are found by their address alone (24 bits).
// gdb_break_set: false with -62 (the opcode cannot be placed there) or -60
// (the table is full) formatted. The program must be stopped.
bool gdb_break_set(uint32_t address);
void gdb_break_clear(uint32_t address);
bool gdb_break_at(uint32_t address);
// Every gdb breakpoint gone (the gdb server ends); the stubs stay.
void gdb_breaks_clear();
int gdb_break_count();

// Around a memory access of `bytes` bytes from `address` (any space): the
// stubs whose word it touches are taken out (true when there were any) and
// put back after it, with the user's word, as it may have been changed, saved
// again. Nothing is printed and no error is formatted unless a stub's own
// write fails.
bool stubs_take_out(uint32_t address, uint32_t bytes);
void stubs_put_back();

// Back to the start-up state: every entry free (tests).
void reset_stub_table();
