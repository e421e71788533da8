// Keyword tables: the target command table, the host command table, and the
// two matchers every command word, qualifier and keyword goes through.
#pragma once
#include <cstdint>

// An entry of a target-style keyword table (commands, qualifiers, keywords).
// A table ends with an entry whose name is null; that entry's id is what a
// lookup returns when nothing matches.
struct KeywordEntry {
  const char* name;  // upper case
  int16_t minimum;   // fewest characters that must be typed
  int16_t id;
};

// An entry of the host command table. The leading capitals (and any
// non-letters) of the mixed-case name must be typed; the trailing lower-case
// letters may be. The table ends at the first entry whose id is 0.
struct HostKeywordEntry {
  const char* name;
  int16_t id;
  int16_t argument_count;  // most arguments accepted, -1 = any number
};

// Ids of the target command table.
enum IceCommandId : int16_t {
  ICE_NONE = 0,
  ICE_ASSEMBLE = -2,
  ICE_BREAK = -3,
  ICE_CLOCK = -4,
  ICE_COMPARE = -5,
  ICE_COVERAGE = -6,
  ICE_DISASSEMBLE = -7,
  ICE_DUMP = -8,
  ICE_EDELETE = -9,
  ICE_ESAVE = -10,
  ICE_ESHOW = -11,
  ICE_EVENT = -12,
  ICE_EXAMINE = -13,
  ICE_FILL = -14,
  ICE_GO = -15,
  ICE_HISTORY = -16,
  ICE_IDENTIFICATION = -17,
  ICE_LOAD = -18,
  ICE_MAP = -19,
  ICE_MOVE = -20,
  ICE_PERFORMANCE = -21,
  ICE_PIN = -22,
  ICE_REGISTER = -24,
  ICE_RESET = -25,
  ICE_SAVE = -26,
  ICE_SCOPE = -27,
  ICE_SEARCH = -28,
  ICE_STEP = -29,
  ICE_STOP = -30,
  ICE_STUB = -31,
  ICE_TRIGGER = -32,
  ICE_VERIFY = -33,
  ICE_IODIRECT_RAW = -34,
  ICE_ICERESET = -35,
  ICE_EMSELECT = -36,
  ICE_ONBREAK = -37,
  ICE_VIEW = -38,
  ICE_CLOCK_RAW = -39,
  ICE_ESHOW_RAW = -40,
  ICE_EMSELECT_RAW = -41,
  ICE_PIN_RAW = -42,
  ICE_REGISTER_RAW = -43,
};
constexpr int ICE_ID_LIMIT = 44;  // ids run from -2 to -43

// Ids of the host command table.
enum HostCommandId : int16_t {
  HOST_NONE = 0,
  HOST_SYMLEN = 1,
  HOST_MODLEN = 2,
  HOST_BATCH = 3,
  HOST_JOURNAL = 4,
  HOST_LOG = 5,
  HOST_NOLOG = 6,
  HOST_NOJOURNAL = 7,
  HOST_PROMPT = 8,
  HOST_HELP = 9,
  HOST_DISPLAY = 10,
  HOST_SHELL = 11,
  HOST_KEY = 12,
  HOST_FNKEY = 13,
  HOST_CALCULATION = 14,
  HOST_EXECUTE = 15,
  HOST_MACRO = 16,
  HOST_MSHOW = 17,
  HOST_MLOAD = 18,
  HOST_MSAVE = 19,
  HOST_MDELETE = 20,
  HOST_PAUSE = 21,
  HOST_REM = 22,
  HOST_CGET = 23,
  HOST_CPUT = 24,
  HOST_OPEN = 25,
  HOST_CLOSE = 26,
  HOST_PUT = 27,
  HOST_GET = 28,
  HOST_EOF = 29,
  HOST_TOASC = 30,
  HOST_TOBIN = 31,
  HOST_ECHO = 32,
  HOST_IF = 33,
  HOST_WHILE = 34,
  HOST_REPEAT = 35,
  HOST_ENDI = 36,
  HOST_ENDW = 37,
  HOST_ENDR = 38,
  HOST_EXIT = 39,
  HOST_LABEL = 40,
  HOST_GOTO = 41,
  HOST_ELSE = 42,
  HOST_LET = 43,
  HOST_LOOPOUT = 44,
  HOST_BEEP = 45,
  HOST_CLS = 46,
  HOST_WAIT = 47,
  HOST_QUIT = 48,
  HOST_DEFMODULE = 49,
  HOST_WREF = 50,
  HOST_PROMPT_RAW = 51,
  HOST_FORCE = 54,
  HOST_GDBSERVER = 55,  // beyond the specified table: the gdb server
};
constexpr int HOST_ID_LIMIT = 56;  // ids run from 1 to 55

extern const KeywordEntry ice_command_table[];
extern const HostKeywordEntry host_command_table[];

// Id of the first entry that `word` abbreviates (case-insensitively, with
// at least the entry's minimum of characters), else the end entry's id.
int16_t lookup_keyword(const char* word, const KeywordEntry* table);
// Looks the command word at the start of `line` up in the host table. Sets
// `id` (0 when the line is no host command) and, on a match, `argument_count`.
void lookup_host_command(const char* line, const HostKeywordEntry* table, int16_t& id,
                         int16_t& argument_count);

// The table name of a target command id, or null.
const char* ice_command_name(int16_t id);
// The table name of a host command id, or null.
const char* host_command_name(int16_t id);
