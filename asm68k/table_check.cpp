// The table self-check: walks every row, descriptor and placeholder the
// engines can reach and reports each fault they would otherwise meet first in
// front of a user.
#include <cstring>
#include <set>
#include <string>

#include "asm68k/tables.h"

namespace {

// Descriptors already visited, shared by the whole recursion. check_tables empties it at the
// start; check_text and check_bfd called on their own do not, so descriptors noted in earlier
// calls are skipped.
std::set<const Bfd*> checked;

// Balanced "{...}" and "[...]" groups (not nested across kinds).
bool brackets_closed(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '{' || *p == '[') {
      const char* close = std::strchr(p, *p == '{' ? '}' : ']');
      if (close == nullptr) return false;
      // Jumping to the closer skips whatever lies between, so "{a[b}" passes, and a closer without
      // an opener is not reported.
      p = close;
    }
  }
  return true;
}

// A null list counts as no list and passes; otherwise the end mark must stand within the first
// MAX_LIST items. Returns the faults found, 0 or 1.
int list_ends(const uint16_t* list, uint16_t id, const char* what) {
  if (list == nullptr) return 0;
  for (int i = 0; i < MAX_LIST; ++i)
    if (list[i] == LIST_END) return 0;
  table_fault("SYSTEM ERROR. No %s-End in BFD %u.\n", what, id);
  return 1;
}

// Inserts before checking, so descriptors that refer to each other in a circle end the recursion,
// and a shared one has its faults counted once.
int check_bfd_once(const Bfd* bfd) {
  if (!checked.insert(bfd).second) return 0;
  return check_bfd(bfd);
}

int check_ref(const Ref& ref, uint16_t owner) {
  if (ref.kind == REF_TEXT) return check_text(ref.text, owner);
  if (ref.kind == REF_BFD) return check_bfd_once(ref.bfd);
  return 0;
}

}  // namespace

int check_text(const char* text, uint16_t owner) {
  int faults = 0;
  if (!brackets_closed(text)) {
    table_fault("SYSTEM ERROR. Missing Right Default Brackt in BFD %u.\n", owner);
    ++faults;
  }
  // Replace the placeholders one by one, as Expand does, so that every
  // name is looked up with the owner it will be looked up with.
  std::string work = text;
  for (int round = 0; round < 64; ++round) {
    const Vsd* vsd;
    const Bfd* bfd;
    int at;
    int found = find_placeholder(work.c_str(), -1, owner, &vsd, &bfd, &at);
    if (found == 0) break;
    if (found < 0) {
      ++faults;
      break;
    }
    faults += check_bfd_once(bfd);
    // With "0" in place of the name, the next round finds the placeholder after it.
    work = work.substr(0, static_cast<size_t>(at)) + "0" +
           work.substr(static_cast<size_t>(at) + std::strlen(vsd->name));
  }
  return faults;
}

int check_bfd(const Bfd* bfd) {
  int faults = 0;
  switch (bfd->kind) {
    case BFD_ENUM:
    case BFD_PATTERN:
    case BFD_REGLIST:
    case BFD_FIXED:
    case BFD_NUMBER:
    case BFD_ADDRESS: break;
    default: table_fault("SYSTEM ERROR. Undefined Kind of BFD %u.\n", bfd->id); return 1;
  }
  if (bfd->kind != BFD_FIXED) {
    if (bfd->mask == 0) {
      table_fault("SYSTEM ERROR. Zero Mask Pattern in BFD %u.\n", bfd->id);
      ++faults;
    }
    // Positions 5 to 9 fold onto 0 to 4, and a long mask needs the following place too: position 8
    // with a long mask gives 3 + 1 = 4 and passes, position 9 gives 5 and is a fault.
    int first = bfd->position < 5 ? bfd->position : bfd->position - 5;
    if (bfd->position > 9 || first + (mask_is_long(bfd->mask) ? 1 : 0) > 4) {
      table_fault("SYSTEM ERROR. Code Offset Goes Over.\n");
      ++faults;
    }
  }
  if (bfd->kind == BFD_ENUM || bfd->kind == BFD_PATTERN) {
    faults += list_ends(bfd->exceptions, bfd->id, "Exceptions");
    int n = entry_count(bfd);
    // Without a usable entry count the entries cannot be walked, so one fault is added and the
    // check ends here.
    if (n < 0) return faults + 1;
    if (bfd->kind == BFD_PATTERN) {
      faults += list_ends(bfd->patterns, bfd->id, "Patterns");
      int patterns = 0;
      while (patterns < MAX_LIST && bfd->patterns[patterns] != LIST_END) ++patterns;
      // Entry i belongs to pattern i, so the two counts must agree.
      if (patterns != n) {
        table_fault("SYSTEM ERROR. No Syntaxes-End in BFD %u.\n", bfd->id);
        ++faults;
      }
      for (int i = 0; i < n && i < patterns; ++i) {
        // Entries of excepted values are not checked. Here the value is the pattern; for BFD_ENUM
        // below it is the index itself.
        if (find_in_list(bfd->exceptions, bfd->patterns[i], bfd->id, "Exceptions") >= 0) continue;
        faults += check_ref(bfd->entries[i], bfd->id);
      }
    } else {
      for (int v = 0; v < n; ++v) {
        if (find_in_list(bfd->exceptions, static_cast<uint16_t>(v), bfd->id, "Exceptions") >= 0) continue;
        faults += check_ref(bfd->entries[v], bfd->id);
      }
    }
  } else if (bfd->kind == BFD_REGLIST) {
    if (bfd->names == nullptr) {
      table_fault("SYSTEM ERROR. Undefined Kind of BFD %u.\n", bfd->id);
      ++faults;
    }
  } else if (bfd->kind == BFD_FIXED) {
    faults += check_text(bfd->text, bfd->id);
  } else if (!brackets_closed(bfd->text)) {
    table_fault("SYSTEM ERROR. Missing Right Default Brackt in BFD %u.\n", bfd->id);
    ++faults;
  }
  return faults;
}

int check_tables() {
  checked.clear();
  int faults = 0;
  for (int v = 0; v < vsd_count; ++v) {
    const Vsd& d = vsd_table[v];
    if (d.kind != 1 && d.kind != 2) {
      table_fault("SYSTEM ERROR. Undefined Kind of VSD \"%s\".\n", d.name);
      ++faults;
    }
  }
  for (const ProcessorRecord* p = processor_table; p->lists[0] != nullptr; ++p) {
    for (int l = 0; l < MAX_ROW_LISTS && p->lists[l] != nullptr; ++l) {
      for (Row* row = p->lists[l];; ++row) {
        faults += check_text(row->mnemonic, row->id);
        faults += check_ref(row->op1, row->id);
        faults += check_ref(row->op2, row->id);
        // Tested after the checks, so the terminator row's own mnemonic and operands are checked
        // too.
        if (is_terminator(row)) break;
      }
    }
  }
  // Picks up listed descriptors that no row led to; those met above are skipped through the shared
  // set.
  for (int i = 0; i < all_bfd_count; ++i) faults += check_bfd_once(all_bfds[i]);
  return faults;
}
