// The lookups both engines share: rows by opcode, processors, placeholders,
// swap sets, aliases and the bounded lists of the descriptors.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "asm68k/tables.h"

namespace {
uint32_t faults_printed = 0;
}  // namespace

uint32_t table_fault_count() { return faults_printed; }

void table_fault(const char* fmt, ...) {
  ++faults_printed;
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
// so that a text is searched only for names whose letters it contains; and
// the names by their first character, in table order, so that a text is
// searched in one pass.
constexpr int VSD_INDEXED = 64;
constexpr int VSD_PER_FIRST = 16;
struct VsdIndex {
  uint32_t letters[VSD_INDEXED];
  size_t length[VSD_INDEXED];
  uint8_t by_first[256][VSD_PER_FIRST];
  uint8_t by_first_count[256];
  // Every name is in by_first and holds a lower-case letter (so that a text
  // without one holds no name, the rule find_placeholder starts with).
  bool one_pass = false;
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
  vsd_index.one_pass = vsd_count <= VSD_INDEXED;
  std::memset(vsd_index.by_first_count, 0, sizeof vsd_index.by_first_count);
  for (int v = 0; v < vsd_count && v < VSD_INDEXED; ++v) {
    vsd_index.length[v] = std::strlen(vsd_table[v].name);
    vsd_index.letters[v] = letter_mask(vsd_table[v].name, vsd_index.length[v]);
    if (vsd_index.length[v] == 0) continue;  // an empty name is never found
    if (vsd_index.letters[v] == 0) vsd_index.one_pass = false;
    const unsigned char first = static_cast<unsigned char>(vsd_table[v].name[0]);
    if (vsd_index.by_first_count[first] == VSD_PER_FIRST) {
      vsd_index.one_pass = false;
      continue;
    }
    vsd_index.by_first[first][vsd_index.by_first_count[first]++] = static_cast<uint8_t>(v);
  }
  vsd_index.ready = true;
}

// The placeholder find_placeholder reports: of the names found in the text
// the first in table order, at its leftmost place. Returns its table index
// (vsd_count when there is none) and sets `at`.
int first_placeholder(const char* text, size_t n, size_t& at) {
  if (vsd_index.one_pass) {
    // One pass over the text: at each place the names starting with its
    // character that come before the best found so far.
    int best = vsd_count;
    for (size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      for (uint8_t k = 0; k < vsd_index.by_first_count[c]; ++k) {
        const int v = vsd_index.by_first[c][k];
        if (v >= best) break;
        const size_t len = vsd_index.length[v];
        if (len > n - i) continue;
        // The first character matched by the index; the names are short.
        const char* name = vsd_table[v].name;
        size_t j = 1;
        while (j < len && text[i + j] == name[j]) ++j;
        if (j < len) continue;
        best = v;
        at = i;
        break;
      }
    }
    return best;
  }
  // Names are lower case: a text without lower-case letters has none.
  const uint32_t present = letter_mask(text, n);
  if (present == 0) return vsd_count;
  for (int v = 0; v < vsd_count; ++v) {
    const Vsd* d = &vsd_table[v];
    const size_t len = v < VSD_INDEXED ? vsd_index.length[v] : std::strlen(d->name);
    if (v < VSD_INDEXED && (vsd_index.letters[v] & ~present) != 0) continue;
    if (len == 0 || len > n) continue;
    for (size_t i = 0; i + len <= n; ++i) {
      if (text[i] != d->name[0] || std::memcmp(text + i, d->name, len) != 0) continue;
      at = i;
      return v;
    }
  }
  return vsd_count;
}

}  // namespace

int find_placeholder(const char* text, int length, uint16_t owner, const Vsd** vsd, const Bfd** bfd,
                     int* offset, size_t* name_length) {
  if (!vsd_index.ready) build_vsd_index();
  size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  size_t at = 0;
  const int v = first_placeholder(text, n, at);
  if (v == vsd_count) return 0;
  const Vsd* d = &vsd_table[v];
  *vsd = d;
  *offset = static_cast<int>(at);
  if (name_length) *name_length = v < VSD_INDEXED ? vsd_index.length[v] : std::strlen(d->name);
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
