// The instruction description of the 68000 and 68010: instruction rows, field
// descriptors (BFD) and named placeholders (VSD). Both the disassembler and
// the line assembler walk these tables; nothing instruction-specific lives in
// the engines.
#pragma once
#include <cstdint>
#include <string>

struct Bfd;

// A reference held by a row operand, an enumeration entry or a pattern-list
// syntax: absent, a literal/syntax text, or a field descriptor. REF_END closes
// an entry table.
enum RefKind : uint8_t { REF_NONE = 0, REF_TEXT = 1, REF_BFD = 2, REF_END = 3 };

struct Ref {
  uint8_t kind;
  const char* text;
  const Bfd* bfd;
};

enum BfdKind : uint16_t {
  BFD_ENUM = 1,
  BFD_PATTERN = 2,
  BFD_REGLIST = 3,
  BFD_FIXED = 4,
  BFD_NUMBER = 10,
  BFD_ADDRESS = 11,
};

enum BfdMode : uint16_t { MODE_PLAIN = 0, MODE_OVERLAY = 1, MODE_ALIAS = 2 };

constexpr uint16_t LIST_END = 0xFFFF;  // ends Exceptions, Patterns, owner lists
constexpr uint16_t MAX_LIST = 49;      // longest Exceptions/Patterns/entry list
constexpr int16_t PC_ABSOLUTE = -1;    // PC offset 0xFFFF: an absolute address

struct Bfd {
  uint16_t kind;
  uint16_t id;
  uint16_t mode;
  uint16_t position;  // 0-4 relative to the consumed word, 5-9 absolute
  uint32_t mask;
  const Ref* entries;          // enumeration entries / pattern-list syntaxes
  const uint16_t* patterns;    // pattern list: field values, LIST_END-terminated
  const uint16_t* exceptions;  // excluded values, LIST_END-terminated (or null)
  char separator;              // register list
  char range;
  const char* const* names;  // register list: 16 names by bit
  uint16_t reverse;
  const char* text;   // fixed text, or the format of number/address
  int16_t pc_offset;  // address: PC_ABSOLUTE or offset from the instruction
};

struct Row {
  uint16_t id;
  uint16_t mask;
  uint16_t pattern;
  const char* mnemonic;
  Ref op1;
  Ref op2;
};

struct VsdOwner {
  uint16_t owner;
  const Bfd* bfd;
};

struct Vsd {
  const char* name;
  uint16_t kind;           // 1: one BFD for a list of owners; 2: owner/BFD pairs
  const Bfd* bfd;          // kind 1
  const uint16_t* owners;  // kind 1, LIST_END-terminated
  const VsdOwner* pairs;   // kind 2, ended by owner LIST_END
};

constexpr int MAX_ROW_LISTS = 8;
struct ProcessorRecord {
  uint16_t id;
  Row* lists[MAX_ROW_LISTS];  // row lists in search order, null after the last
};

enum SwapType : uint16_t { SWAP_EXCHANGE = 1, SWAP_OVERWRITE = 2 };
struct SwapEntry {
  uint16_t type;
  Row* a;
  Row* b;
};
struct SwapSet {
  uint16_t id;
  uint16_t count;
  SwapEntry entries[3];
};

struct Alias {
  const char* name;
  const char* alias;
};

// ---- the tables ----------------------------------------------------------
extern Row row_list_a[];  // 68000 base rows, terminator last
extern Row row_list_b[];  // 68010 additions, terminator last
extern const int row_list_a_count;
extern const int row_list_b_count;
extern const ProcessorRecord processor_table[];
extern const Vsd vsd_table[];
extern const int vsd_count;
extern const SwapSet swap_sets[];
extern const Alias mnemonic_aliases[];
extern const Alias operand_aliases[];
// Every BFD of the description, for the self-check and for tests.
extern const Bfd* const all_bfds[];
extern const int all_bfd_count;

// Swap set ids used by the engines.
constexpr uint16_t SWAP_SET_TABLE_ORDER = 11;  // disassembler: rows as listed
constexpr uint16_t SWAP_SET_ASSEMBLER = 1;     // assembler: short branches first

// ---- shared lookups ------------------------------------------------------

// Prints one "SYSTEM ERROR. ..." line (the text as given) to standard error.
void table_fault(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// How many faults table_fault has printed so far.
uint32_t table_fault_count();

bool is_terminator(const Row* row);

// Next row at or after `from` (inside its list) whose mask and pattern match
// the opcode word; the terminator row always matches.
Row* find_row(Row* from, uint16_t opcode);

// The processor's row lists, or null (after printing the fault) when the id
// has no record.
const ProcessorRecord* select_processor(uint16_t processor);

// Undoes the swap set in force and applies set `id` (an unknown id applies
// nothing).
void select_swap_set(uint16_t id);
uint16_t current_swap_set();

// First VSD in list order whose name occurs in `text` (from byte 0 up to
// `length`, or the whole text when length < 0). Result: 0 none, 1 found (vsd,
// bfd and the name's offset filled in, and its length when `name_length` is
// given), -1 table fault (printed).
int find_placeholder(const char* text, int length, uint16_t owner, const Vsd** vsd, const Bfd** bfd,
                     int* offset, size_t* name_length = nullptr);

// The BFD a VSD gives for an owner id, or null when the owner is not listed
// (no message: find_placeholder prints it).
const Bfd* vsd_bfd_for(const Vsd* vsd, uint16_t owner);

// Alias of a text in the mnemonic list (compared without regard to case) or
// the operand list (compared exactly); null when none.
const char* lookup_alias(const char* text, bool mnemonic_list);

// Value in a LIST_END-terminated list (at most MAX_LIST values). `bfd_id` is
// used for the "No ...-End" fault; `what` is "Exceptions" or "Patterns".
// Result: index >= 0, -1 not found, -2 table fault.
int find_in_list(const uint16_t* list, uint16_t value, uint16_t bfd_id, const char* what);

// Number of entries in an entry table up to its end marker, or -1 (fault
// printed) when no end marker lies within MAX_LIST entries.
int entry_count(const Bfd* bfd);

// Index of the lowest set bit of a mask (mask must be non-zero).
int mask_shift(uint32_t mask);

// A mask needs two instruction words when its upper half is non-zero.
inline bool mask_is_long(uint32_t mask) { return (mask >> 16) != 0; }

// Walks every row, BFD, VSD and text for the faults the engines would report,
// printing each one. Returns the number of faults found.
int check_tables();
// The check of one BFD and of one syntax text (exposed for tests).
int check_bfd(const Bfd* bfd);
int check_text(const char* text, uint16_t owner);
