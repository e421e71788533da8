// Disassembly walks the rows of the processor in order. A row whose mask and
// pattern match the opcode is rendered through its descriptors; when any
// descriptor cannot render the words (an excluded value, an absent entry) the
// row fails and the next matching row is tried. The terminator row matches
// everything and yields "****".
#include "asm68k/disassembler.h"

#include <cstring>

#include "asm68k/asm_symbols.h"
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
  std::string slots[SYMBOL_SLOTS];
  int slot_count = 0;
  bool symbol_found = false;
};
DisasmState ds;

void bound(std::string& s, size_t limit = MAX_ASM_TEXT) {
  if (s.size() > limit) s.resize(limit);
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
  if (p < 5) ds.cursor = last;
  if (last > ds.highest) ds.highest = last;
  *value = (raw & bfd->mask) >> mask_shift(bfd->mask);
  if (index) *index = i;
  return true;
}

void cleanup(std::string& text) {
  size_t first = 0;
  for (; first < text.size(); ++first) {
    char c = text[first];
    if (c == '~' || c == '{' || c == '}' || c == '[') break;
  }
  if (first == text.size()) return;
  size_t out = first;
  for (size_t i = first; i < text.size(); ++i) {
    char c = text[i];
    if (c == '~' || c == '{' || c == '}') continue;
    if (c == '[') {
      size_t close = text.find(']', i);
      if (close == std::string::npos) break;
      i = close;
      continue;
    }
    text[out++] = c;
  }
  text.resize(out);
}

bool render_bfd(const Bfd* bfd, std::string& out);

// Cleans the text up and replaces its placeholders, owner id `owner`.
bool expand(std::string& text, uint16_t owner, bool clean_only) {
  cleanup(text);
  if (clean_only) return true;
  // Each round replaces one placeholder; the bound only guards against a
  // table whose texts would expand forever.
  for (int round = 0; round < 64; ++round) {
    const Vsd* vsd;
    const Bfd* bfd;
    int at;
    int found = find_placeholder(text.c_str(), static_cast<int>(text.size()), owner, &vsd, &bfd, &at);
    if (found == 0) return true;
    if (found < 0) return true;  // fault printed; keep what was expanded
    std::string part;
    if (!render_bfd(bfd, part)) return false;
    size_t len = std::strlen(vsd->name);
    if (bfd->kind == BFD_ADDRESS && ds.symbol_found && ds.slot_count < SYMBOL_SLOTS) {
      ds.slots[ds.slot_count] = part;
      bound(ds.slots[ds.slot_count], MAX_SLOT_TEXT);
      part = "@" + std::to_string(ds.slot_count);
      ++ds.slot_count;
      ds.symbol_found = false;
    }
    text.replace(static_cast<size_t>(at), len, part);
    bound(text);
  }
  return true;
}

bool render_entry(const Bfd* owner, const Ref& entry, std::string& out) {
  if (entry.kind == REF_TEXT) {
    out = entry.text;
    return expand(out, owner->id, false);
  }
  if (entry.kind == REF_BFD) return render_bfd(entry.bfd, out);
  return false;
}

bool render_address(const Bfd* bfd, std::string& out) {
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
  std::string name = asm_symbol_name_at(target);
  if (!name.empty()) {
    out = name;
    ds.symbol_found = true;
  } else {
    out = format_extended(bfd->text, target);
  }
  bound(out);
  return expand(out, bfd->id, true);
}

bool render_reglist(const Bfd* bfd, std::string& out) {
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
  bound(out);
  return expand(out, bfd->id, false);
}

bool render_bfd(const Bfd* bfd, std::string& out) {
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
    case BFD_FIXED: out = bfd->text; return expand(out, bfd->id, false);
    case BFD_NUMBER: {
      uint32_t v;
      if (!field_value(bfd, &v)) return false;
      out = format_extended(bfd->text, v);
      bound(out);
      return expand(out, bfd->id, true);
    }
    case BFD_ADDRESS: return render_address(bfd, out);
    default: table_fault("SYSTEM ERROR. Undefined Kind of BFD %u.\n", bfd->id); return false;
  }
}

bool render_operand(const Ref& ref, std::string& out) {
  out.clear();
  if (ref.kind == REF_NONE) return true;
  if (ref.kind == REF_TEXT) {
    out = ref.text;
    return true;
  }
  ds.slot_count = 0;
  ds.symbol_found = false;
  if (!render_bfd(ref.bfd, out)) return false;
  for (int k = 0; k < ds.slot_count; ++k) {
    std::string token = "@" + std::to_string(k);
    size_t at = out.find(token);
    if (at != std::string::npos) out.replace(at, token.size(), ds.slots[k]);
  }
  bound(out);
  return true;
}

// Renders the instruction with one row list: the first matching row that
// renders completely, or the terminator's "****".
std::string render_with_list(Row* list) {
  uint16_t opcode = ds.words[0];
  for (Row* row = list;; ++row) {
    row = find_row(row, opcode);
    ds.cursor = 0;
    ds.highest = 0;
    std::string mnemonic = row->mnemonic;
    std::string op1, op2;
    if (expand(mnemonic, row->id, false) && render_operand(row->op1, op1) && render_operand(row->op2, op2)) {
      // The mnemonic, a tab to column 8 (or the next multiple of 8), the
      // operands.
      std::string line;
      line.reserve(mnemonic.size() + op1.size() + op2.size() + 10);
      line = mnemonic;
      if (!op1.empty()) {
        do line += ' ';
        while (line.size() % 8 != 0);
        line += op1;
        if (!op2.empty()) {
          line += ',';
          line += op2;
        }
      }
      bound(line);
      return line;
    }
    if (is_terminator(row)) return "****";
  }
}

}  // namespace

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
  ds.words = words;
  ds.address = address;
  for (int l = 0; l < MAX_ROW_LISTS && lists[l] != nullptr; ++l) {
    std::string line = render_with_list(lists[l]);
    if (line != "****") {
      text = line;
      length = static_cast<uint16_t>(ds.highest + 1);
      return 1;
    }
  }
  text = "****";
  length = 1;
  return 0;
}

int16_t disassemble(uint32_t address, const uint16_t words[MAX_INSTRUCTION_WORDS], std::string& text,
                    uint16_t& length, uint16_t processor) {
  const ProcessorRecord* cpu = select_processor(processor);
  if (cpu == nullptr) {
    length = 0;
    return 0;
  }
  select_swap_set(SWAP_SET_TABLE_ORDER);
  return disassemble_with_lists(cpu->lists, address, words, text, length);
}
