// Disassembly walks the rows of the processor in order. A row whose mask and
// pattern match the opcode is rendered through its descriptors; when any
// descriptor cannot render the words (an excluded value, an absent entry) the
// row fails and the next matching row is tried. The terminator row matches
// everything and yields "****".
#include "asm68k/disassembler.h"

#include <cstring>

#include "asm68k/asm_symbols.h"
#include "asm68k/asm_text.h"
#include "asm68k/ext_format.h"
#include "asm68k/tables.h"

namespace {

constexpr int SYMBOL_SLOTS = 3;
constexpr size_t MAX_SLOT_TEXT = 63;

// Engine state of the call in progress (one call at a time).
struct DisasmState {
  const uint16_t* words = nullptr;
  uint32_t address = 0;
  int cursor = 0;   // index of the last word consumed
  int highest = 0;  // highest word index read
  AsmText slots[SYMBOL_SLOTS];
  int slot_count = 0;
  bool symbol_found = false;
  bool memo_on = false;        // renders of the processor's own tables are memoised
  bool beyond_opcode = false;  // a render read a word other than word 0, or an address
  uint8_t reads = 0;           // the words the instruction's render read, by bit
  bool address_used = false;   // it rendered an address (and so maybe a symbol)
};
DisasmState ds;

// Renders that read nothing but the opcode word (no extension word, no
// address and so no symbol, no table fault) depend on the opcode word, the
// text or descriptor and the cursor alone, so they are kept: a listing meets
// the same opcode words again and again. Keys are the description's own
// texts and descriptors, which never change, so an entry never goes stale.
// The entries of one opcode word share a bucket, so that the renders of an
// instruction meet one or two cache lines.
constexpr size_t MEMO_BUCKETS = 2048;
constexpr size_t MEMO_WAYS = 8;
constexpr size_t MEMO_TEXT = 16;
struct MemoEntry {
  const void* key = nullptr;  // mnemonic text or operand descriptor
  uint16_t owner = 0;         // row id of a mnemonic
  uint16_t opcode = 0;
  uint8_t cursor = 0;
  bool ok = false;  // whether the render succeeded
  uint8_t length = 0;
  char text[MEMO_TEXT];
};
MemoEntry memo[MEMO_BUCKETS * MEMO_WAYS];

MemoEntry& memo_slot(const void* key, uint16_t owner, uint16_t opcode, int cursor) {
  const uint32_t bucket = (uint32_t(opcode) * 0x9E3779B1u) >> (32 - 11);
  static_assert(MEMO_BUCKETS == 1u << 11);
  uint64_t h = (reinterpret_cast<uintptr_t>(key) >> 3) ^ (uint64_t(owner) << 7) ^ uint64_t(cursor);
  h *= 0x9E3779B97F4A7C15ull;
  return memo[bucket * MEMO_WAYS + ((h >> 61) & (MEMO_WAYS - 1))];
}

bool memo_find(const void* key, uint16_t owner, AsmText& out, bool& ok) {
  const MemoEntry& e = memo_slot(key, owner, ds.words[0], ds.cursor);
  if (e.key != key || e.owner != owner || e.opcode != ds.words[0] || e.cursor != ds.cursor) return false;
  ok = e.ok;
  out.assign(e.text, e.length);
  return true;
}

void memo_keep(const void* key, uint16_t owner, int cursor, uint32_t faults, const AsmText& out, bool ok) {
  if (ds.beyond_opcode || table_fault_count() != faults || out.n > MEMO_TEXT || cursor > 0xFF) return;
  MemoEntry& e = memo_slot(key, owner, ds.words[0], cursor);
  e.key = key;
  e.owner = owner;
  e.opcode = ds.words[0];
  e.cursor = static_cast<uint8_t>(cursor);
  e.ok = ok;
  e.length = static_cast<uint8_t>(out.n);
  std::memcpy(e.text, out.s, out.n);
}

// Reads the field of a descriptor from the instruction words; `index` gets
// the word the field starts in.
bool field_value(const Bfd* bfd, uint32_t* value, int* index = nullptr) {
  const int p = bfd->position;
  const int i = p < 5 ? p + ds.cursor : p - 5;
  const bool two = mask_is_long(bfd->mask);
  const int last = two ? i + 1 : i;
  if (i < 0 || last > 4) {
    table_fault("SYSTEM ERROR. Code Offset Goes Over.\n");
    return false;
  }
  if (bfd->mask == 0) {
    table_fault("SYSTEM ERROR. Zero Mask Pattern in BFD %u.", bfd->id);
    return false;
  }
  uint32_t raw = two ? (uint32_t(ds.words[i]) << 16) | ds.words[i + 1] : ds.words[i];
  if (last != 0) ds.beyond_opcode = true;
  ds.reads |= static_cast<uint8_t>((1u << i) | (1u << last));
  if (p < 5) ds.cursor = last;
  if (last > ds.highest) ds.highest = last;
  *value = (raw & bfd->mask) >> mask_shift(bfd->mask);
  if (index) *index = i;
  return true;
}

void cleanup(AsmText& text) {
  size_t first = 0;
  for (; first < text.n; ++first) {
    char c = text.s[first];
    if (c == '~' || c == '{' || c == '}' || c == '[') break;
  }
  if (first == text.n) return;
  size_t out = first;
  for (size_t i = first; i < text.n; ++i) {
    char c = text.s[i];
    if (c == '~' || c == '{' || c == '}') continue;
    if (c == '[') {
      const void* close = std::memchr(text.s + i, ']', text.n - i);
      if (close == nullptr) break;
      i = static_cast<size_t>(static_cast<const char*>(close) - text.s);
      continue;
    }
    text.s[out++] = c;
  }
  text.n = out;
}

bool render_bfd(const Bfd* bfd, AsmText& out);

// Cleans the text up and replaces its placeholders, owner id `owner`.
bool expand(AsmText& text, uint16_t owner, bool clean_only) {
  cleanup(text);
  if (clean_only) return true;
  // Each round replaces one placeholder; the bound only guards against a
  // table whose texts would expand forever.
  for (int round = 0; round < 64; ++round) {
    const Vsd* vsd;
    const Bfd* bfd;
    int at;
    size_t len = 0;
    int found = find_placeholder(text.s, static_cast<int>(text.n), owner, &vsd, &bfd, &at, &len);
    if (found == 0) return true;
    if (found < 0) return true;  // fault printed; keep what was expanded
    AsmText part;
    if (!render_bfd(bfd, part)) return false;
    if (bfd->kind == BFD_ADDRESS && ds.symbol_found && ds.slot_count < SYMBOL_SLOTS) {
      AsmText& slot = ds.slots[ds.slot_count];
      slot.assign(part.s, part.n);
      slot.bound(MAX_SLOT_TEXT);
      part.clear();
      part += '@';
      part += static_cast<char>('0' + ds.slot_count);
      ++ds.slot_count;
      ds.symbol_found = false;
    }
    text.replace(static_cast<size_t>(at), len, part.s, part.n);
    text.bound(MAX_ASM_TEXT);
  }
  return true;
}

bool render_entry(const Bfd* owner, const Ref& entry, AsmText& out) {
  if (entry.kind == REF_TEXT) {
    out.assign(entry.text);
    return expand(out, owner->id, false);
  }
  if (entry.kind == REF_BFD) return render_bfd(entry.bfd, out);
  return false;
}

bool render_address(const Bfd* bfd, AsmText& out) {
  ds.beyond_opcode = true;  // the instruction's address, and maybe a symbol
  ds.address_used = true;
  uint32_t v;
  int index;
  if (!field_value(bfd, &v, &index)) return false;
  const uint32_t width = bfd->mask >> mask_shift(bfd->mask);
  uint32_t target;
  if (bfd->pc_offset == PC_ABSOLUTE) {
    // An absolute short address is sign-extended by the CPU: $8000-$FFFF
    // reach the top of the 24-bit address space.
    target = (width == 0xFFFF && (v & 0x8000)) ? (v | 0xFF0000u) : v;
  } else {
    int32_t disp;
    if (width == 0xFFFFFFFFu)
      disp = static_cast<int32_t>(v);
    else if (width == 0xFFFF)
      disp = static_cast<int16_t>(v);
    else
      disp = static_cast<int8_t>(v & 0xFF);
    // The displacement counts from the word that holds it: when other
    // extension words come first (bit number, register mask) the base
    // moves on with them.
    uint32_t base = ds.address + static_cast<uint32_t>(bfd->pc_offset);
    if (index > 1) base += 2u * static_cast<uint32_t>(index - 1);
    target = base + static_cast<uint32_t>(disp);
  }
  const std::string name = asm_symbol_name_at(target);
  if (!name.empty()) {
    out.assign(name.data(), name.size());
    ds.symbol_found = true;
  } else {
    format_extended(bfd->text, target, out);
  }
  out.bound(MAX_ASM_TEXT);
  return expand(out, bfd->id, true);
}

bool render_reglist(const Bfd* bfd, AsmText& out) {
  uint32_t v;
  if (!field_value(bfd, &v)) return false;
  if (v == 0) return false;
  out.clear();
  for (int k = 0; k < 16; ++k) {
    int bit = bfd->reverse ? 15 - k : k;
    if (!(v & (1u << bit))) continue;
    const char* name = bfd->names[bit];
    if (name == nullptr) continue;
    if (!out.empty()) out += bfd->separator;
    out += name;
  }
  out.bound(MAX_ASM_TEXT);
  return expand(out, bfd->id, false);
}

bool render_bfd(const Bfd* bfd, AsmText& out) {
  switch (bfd->kind) {
    case BFD_ENUM: {
      uint32_t v;
      if (!field_value(bfd, &v)) return false;
      int n = entry_count(bfd);
      if (n < 0 || v >= static_cast<uint32_t>(n)) return false;
      if (bfd->entries[v].kind == REF_NONE) return false;
      if (find_in_list(bfd->exceptions, static_cast<uint16_t>(v), bfd->id, "Exceptions") != -1) return false;
      return render_entry(bfd, bfd->entries[v], out);
    }
    case BFD_PATTERN: {
      uint32_t v;
      if (!field_value(bfd, &v)) return false;
      if (find_in_list(bfd->exceptions, static_cast<uint16_t>(v), bfd->id, "Exceptions") != -1) return false;
      int idx = find_in_list(bfd->patterns, static_cast<uint16_t>(v), bfd->id, "Patterns");
      if (idx < 0) return false;
      int n = entry_count(bfd);
      if (n < 0 || idx >= n || bfd->entries[idx].kind == REF_NONE) return false;
      return render_entry(bfd, bfd->entries[idx], out);
    }
    case BFD_REGLIST: return render_reglist(bfd, out);
    case BFD_FIXED: out.assign(bfd->text); return expand(out, bfd->id, false);
    case BFD_NUMBER: {
      uint32_t v;
      if (!field_value(bfd, &v)) return false;
      format_extended(bfd->text, v, out);
      out.bound(MAX_ASM_TEXT);
      return expand(out, bfd->id, true);
    }
    case BFD_ADDRESS: return render_address(bfd, out);
    default: table_fault("SYSTEM ERROR. Undefined Kind of BFD %u.\n", bfd->id); return false;
  }
}

bool render_operand(const Ref& ref, AsmText& out) {
  out.clear();
  if (ref.kind == REF_NONE) return true;
  if (ref.kind == REF_TEXT) {
    out.assign(ref.text);
    return true;
  }
  ds.slot_count = 0;
  ds.symbol_found = false;
  bool ok;
  if (ds.memo_on && memo_find(ref.bfd, 0, out, ok)) return ok;
  const int cursor = ds.cursor;
  const uint32_t faults = table_fault_count();
  ds.beyond_opcode = false;
  if (!render_bfd(ref.bfd, out)) {
    if (ds.memo_on) memo_keep(ref.bfd, 0, cursor, faults, out, false);
    return false;
  }
  for (int k = 0; k < ds.slot_count; ++k) {
    const char token[2] = {'@', static_cast<char>('0' + k)};
    const long at = out.find(token, 2);
    if (at >= 0) out.replace(static_cast<size_t>(at), 2, ds.slots[k].s, ds.slots[k].n);
  }
  out.bound(MAX_ASM_TEXT);
  if (ds.memo_on) memo_keep(ref.bfd, 0, cursor, faults, out, true);
  return true;
}

// The mnemonic of a row, expanded.
bool render_mnemonic(const Row* row, AsmText& out) {
  bool ok;
  if (ds.memo_on && memo_find(row->mnemonic, row->id, out, ok)) return ok;
  const uint32_t faults = table_fault_count();
  ds.beyond_opcode = false;
  out.assign(row->mnemonic);
  ok = expand(out, row->id, false);
  if (ds.memo_on) memo_keep(row->mnemonic, row->id, 0, faults, out, ok);
  return ok;
}

// Renders the instruction with one row list, starting at `row` (the first
// row of the list that may match the opcode): the first matching row that
// renders completely, or the terminator's "****".
void render_with_list(Row* row, AsmText& line) {
  const uint16_t opcode = ds.words[0];
  AsmText mnemonic, op1, op2;
  for (;; ++row) {
    row = find_row(row, opcode);
    ds.cursor = 0;
    ds.highest = 0;
    if (render_mnemonic(row, mnemonic) && render_operand(row->op1, op1) && render_operand(row->op2, op2)) {
      // The mnemonic, a tab to column 8 (or the next multiple of 8), the
      // operands.
      line.assign(mnemonic.s, mnemonic.n);
      if (!op1.empty()) {
        do line += ' ';
        while (line.n % 8 != 0);
        line.append(op1.s, op1.n);
        if (!op2.empty()) {
          line += ',';
          line.append(op2.s, op2.n);
        }
      }
      line.bound(MAX_ASM_TEXT);
      return;
    }
    if (is_terminator(row)) {
      line.assign("****");
      return;
    }
  }
}

bool is_unknown(const AsmText& line) { return line.n == 4 && std::memcmp(line.s, "****", 4) == 0; }

// The first row of a processor's list that matches each opcode word, so
// that a disassembly starts at its row instead of walking the list. Built
// for the table order the disassembler uses, on first use of the list.
constexpr int INDEXED_LISTS = 4;
constexpr size_t MAX_INDEXED_ROWS = 255;
struct RowIndex {
  const Row* list = nullptr;
  uint8_t first[0x10000];
};
RowIndex row_indexes[INDEXED_LISTS];

const RowIndex* row_index_for(Row* list) {
  for (RowIndex& index : row_indexes) {
    if (index.list == list) return &index;
    if (index.list != nullptr) continue;
    size_t count = 0;
    while (!is_terminator(&list[count])) ++count;
    if (count > MAX_INDEXED_ROWS) return nullptr;
    for (uint32_t opcode = 0; opcode <= 0xFFFF; ++opcode)
      index.first[opcode] = static_cast<uint8_t>(find_row(list, static_cast<uint16_t>(opcode)) - list);
    index.list = list;
    return &index;
  }
  return nullptr;
}

// Renders with each list in turn until one knows the instruction.
int16_t render_rows(Row* const* lists, bool indexed, AsmText& line, uint16_t& length) {
  const uint16_t* words = ds.words;
  for (int l = 0; l < MAX_ROW_LISTS && lists[l] != nullptr; ++l) {
    Row* start = lists[l];
    if (const RowIndex* index = indexed ? row_index_for(lists[l]) : nullptr) start += index->first[words[0]];
    render_with_list(start, line);
    if (!is_unknown(line)) {
      length = static_cast<uint16_t>(ds.highest + 1);
      return 1;
    }
  }
  line.assign("****");
  length = 1;
  return 0;
}

// Whole instructions are kept the same way: the render is a function of the
// words it read, so an instruction whose words at those places are the same
// again renders the same, as long as it showed no address (which depends on
// where it is and on the symbols) and met no table fault. An opcode word has
// a few ways in its bucket, chosen by the word after it.
constexpr size_t LINE_BUCKETS = 2048;
constexpr size_t LINE_WAYS = 4;
constexpr size_t LINE_TEXT = 42;
struct LineEntry {
  Row* const* lists = nullptr;  // the processor's row lists
  uint16_t words[MAX_INSTRUCTION_WORDS] = {};
  uint8_t reads = 0;  // the words the render read, by bit (word 0 always)
  uint8_t length = 0;
  uint8_t known = 0;
  uint8_t text_length = 0;
  char text[LINE_TEXT];
};
LineEntry lines[LINE_BUCKETS * LINE_WAYS];

LineEntry& line_slot(Row* const* lists, const uint16_t* words) {
  static_assert(LINE_BUCKETS == 1u << 11);
  const uint32_t key = uint32_t(words[0]) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lists) >> 4);
  const uint32_t bucket = (key * 0x9E3779B1u) >> 21;
  const uint32_t way = ((uint32_t(words[1]) * 0x85EBCA6Bu) >> 30) & (LINE_WAYS - 1);
  return lines[bucket * LINE_WAYS + way];
}

bool line_matches(const LineEntry& e, Row* const* lists, const uint16_t* words) {
  if (e.lists != lists || e.words[0] != words[0]) return false;
  for (int i = 1; i < MAX_INSTRUCTION_WORDS; ++i)
    if ((e.reads & (1u << i)) && e.words[i] != words[i]) return false;
  return true;
}

int16_t render_lists(Row* const* lists, bool indexed, uint32_t address, const uint16_t* words, AsmText& line,
                     uint16_t& length) {
  ds.words = words;
  ds.address = address;
  ds.memo_on = indexed;
  if (!indexed) return render_rows(lists, false, line, length);
  LineEntry& e = line_slot(lists, words);
  if (line_matches(e, lists, words)) {
    line.assign(e.text, e.text_length);
    length = e.length;
    return e.known;
  }
  ds.reads = 1;
  ds.address_used = false;
  const uint32_t faults = table_fault_count();
  const int16_t known = render_rows(lists, true, line, length);
  if (!ds.address_used && table_fault_count() == faults && line.n <= LINE_TEXT) {
    e.lists = lists;
    for (int i = 0; i < MAX_INSTRUCTION_WORDS; ++i) e.words[i] = (ds.reads & (1u << i)) ? words[i] : 0;
    e.reads = ds.reads;
    e.length = static_cast<uint8_t>(length);
    e.known = static_cast<uint8_t>(known);
    e.text_length = static_cast<uint8_t>(line.n);
    std::memcpy(e.text, line.s, line.n);
  }
  return known;
}

int16_t disassemble_line(uint32_t address, const uint16_t* words, AsmText& line, uint16_t& length,
                         uint16_t processor) {
  const ProcessorRecord* cpu = select_processor(processor);
  if (cpu == nullptr) {
    length = 0;
    return -1;
  }
  select_swap_set(SWAP_SET_TABLE_ORDER);
  return render_lists(cpu->lists, true, address, words, line, length);
}

}  // namespace

void disassembler_forget_renders() {
  for (MemoEntry& e : memo) e = MemoEntry{};
  for (LineEntry& e : lines) e = LineEntry{};
}

std::string expand_tabs(const std::string& text) {
  if (text.find('\t') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\t') {
      do out += ' ';
      while (out.size() % 8 != 0);
    } else {
      out += c;
    }
  }
  return out;
}

int16_t disassemble_with_lists(Row* const* lists, uint32_t address,
                               const uint16_t words[MAX_INSTRUCTION_WORDS], std::string& text,
                               uint16_t& length) {
  AsmText line;
  const int16_t known = render_lists(lists, false, address, words, line, length);
  text.assign(line.s, line.n);
  return known;
}

int16_t disassemble(uint32_t address, const uint16_t words[MAX_INSTRUCTION_WORDS], std::string& text,
                    uint16_t& length, uint16_t processor) {
  AsmText line;
  const int16_t known = disassemble_line(address, words, line, length, processor);
  if (known < 0) return 0;
  text.assign(line.s, line.n);
  return known;
}

int16_t disassemble(uint32_t address, const uint16_t words[MAX_INSTRUCTION_WORDS],
                    char text[MAX_ASM_TEXT + 1], uint16_t& length, uint16_t processor) {
  AsmText line;
  const int16_t known = disassemble_line(address, words, line, length, processor);
  if (known < 0) return 0;
  std::memcpy(text, line.s, line.n);
  text[line.n] = '\0';
  return known;
}
