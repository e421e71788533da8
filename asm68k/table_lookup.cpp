// The lookups both engines share: rows by opcode, processors, placeholders,
// swap sets, aliases and the bounded lists of the descriptors.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "asm68k/tables.h"

void table_fault(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fflush(stderr);
}

bool is_terminator(const Row* row) { return row->mask == 0 && row->id == 0; }

Row* find_row(Row* from, uint16_t opcode) {
  Row* row = from;
  while (!is_terminator(row) && (opcode & row->mask) != row->pattern) ++row;
  return row;
}

const ProcessorRecord* select_processor(uint16_t processor) {
  for (const ProcessorRecord* p = processor_table; p->lists[0] != nullptr; ++p)
    if (p->id == processor) return p;
  table_fault("SYSTEM ERROR. Such CPU is Not Supported. \n");
  return nullptr;
}

namespace {

uint16_t swap_set_in_force = SWAP_SET_TABLE_ORDER;
// Saved copies of overwritten rows, so that a type 2 entry can be undone.
Row saved_rows[3];

const SwapSet* find_swap_set(uint16_t id) {
  for (const SwapSet* s = swap_sets; s->id != 0; ++s)
    if (s->id == id) return s;
  return nullptr;
}

}  // namespace

void select_swap_set(uint16_t id) {
  if (id == swap_set_in_force) return;
  if (const SwapSet* old = find_swap_set(swap_set_in_force)) {
    for (int i = old->count - 1; i >= 0; --i) {
      const SwapEntry& e = old->entries[i];
      if (e.type == SWAP_EXCHANGE) {
        Row t = *e.a;
        *e.a = *e.b;
        *e.b = t;
      } else if (e.type == SWAP_OVERWRITE) {
        *e.a = saved_rows[i];
      }
    }
  }
  swap_set_in_force = id;
  if (const SwapSet* s = find_swap_set(id)) {
    for (int i = 0; i < s->count && i < 3; ++i) {
      const SwapEntry& e = s->entries[i];
      if (e.type == SWAP_EXCHANGE) {
        Row t = *e.a;
        *e.a = *e.b;
        *e.b = t;
      } else if (e.type == SWAP_OVERWRITE) {
        saved_rows[i] = *e.a;
        *e.a = *e.b;
      }
    }
  }
}

uint16_t current_swap_set() { return swap_set_in_force; }

const Bfd* vsd_bfd_for(const Vsd* vsd, uint16_t owner) {
  if (vsd->kind == 1) {
    for (int i = 0; i < MAX_LIST && vsd->owners[i] != LIST_END; ++i)
      if (vsd->owners[i] == owner) return vsd->bfd;
    return nullptr;
  }
  if (vsd->kind == 2) {
    for (int i = 0; i < MAX_LIST && vsd->pairs[i].owner != LIST_END; ++i)
      if (vsd->pairs[i].owner == owner) return vsd->pairs[i].bfd;
  }
  return nullptr;
}

namespace {

// Letters used by each placeholder name (bit 0 = 'a') and the name lengths,
// so that a text is searched only for names whose letters it contains.
struct VsdIndex {
  uint32_t letters[64];
  size_t length[64];
  bool ready = false;
};
VsdIndex vsd_index;

uint32_t letter_mask(const char* text, size_t n) {
  uint32_t mask = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') mask |= 1u << (c - 'a');
  }
  return mask;
}

void build_vsd_index() {
  for (int v = 0; v < vsd_count && v < 64; ++v) {
    vsd_index.length[v] = std::strlen(vsd_table[v].name);
    vsd_index.letters[v] = letter_mask(vsd_table[v].name, vsd_index.length[v]);
  }
  vsd_index.ready = true;
}

}  // namespace

int find_placeholder(const char* text, int length, uint16_t owner, const Vsd** vsd, const Bfd** bfd,
                     int* offset) {
  if (!vsd_index.ready) build_vsd_index();
  size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  // Placeholder names are lower case: a text without lower-case letters has none.
  const uint32_t present = letter_mask(text, n);
  if (present == 0) return 0;
  for (int v = 0; v < vsd_count; ++v) {
    const Vsd* d = &vsd_table[v];
    const size_t len = v < 64 ? vsd_index.length[v] : std::strlen(d->name);
    if (v < 64 && (vsd_index.letters[v] & ~present) != 0) continue;
    if (len == 0 || len > n) continue;
    for (size_t at = 0; at + len <= n; ++at) {
      if (text[at] != d->name[0] || std::memcmp(text + at, d->name, len) != 0) continue;
      *vsd = d;
      *offset = static_cast<int>(at);
      if (d->kind != 1 && d->kind != 2) {
        table_fault("SYSTEM ERROR. Undefined Kind of VSD \"%s\".\n", d->name);
        return -1;
      }
      *bfd = vsd_bfd_for(d, owner);
      if (*bfd == nullptr) {
        table_fault("SYSTEM ERROR. ID %u Not Exists in VSD \"%s\".\n", owner, d->name);
        return -1;
      }
      return 1;
    }
  }
  return 0;
}

const char* lookup_alias(const char* text, bool mnemonic_list) {
  const Alias* list = mnemonic_list ? mnemonic_aliases : operand_aliases;
  for (; list->name != nullptr; ++list) {
    if (mnemonic_list ? strcasecmp(list->name, text) == 0 : std::strcmp(list->name, text) == 0)
      return list->alias;
  }
  return nullptr;
}

int find_in_list(const uint16_t* list, uint16_t value, uint16_t bfd_id, const char* what) {
  if (list == nullptr) return -1;
  for (int i = 0; i < MAX_LIST; ++i) {
    if (list[i] == LIST_END) return -1;
    if (list[i] == value) return i;
  }
  table_fault("SYSTEM ERROR. No %s-End in BFD %u.\n", what, bfd_id);
  return -2;
}

int entry_count(const Bfd* bfd) {
  if (bfd->entries == nullptr) return 0;
  for (int i = 0; i < MAX_LIST; ++i)
    if (bfd->entries[i].kind == REF_END) return i;
  table_fault("SYSTEM ERROR. No Syntaxes-End in BFD %u.\n", bfd->id);
  return -1;
}

int mask_shift(uint32_t mask) { return mask ? __builtin_ctz(mask) : 32; }
