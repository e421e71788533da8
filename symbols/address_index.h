// The address order of the symbol table's linked entries, in host memory: a
// B+ tree of (start address, item) pairs, where an item is a 32-bit number
// the table gives each entry. The order is the bucket order of the table:
// by the 16 KB bucket of the 24-bit address, then by the full start
// address, and items with the same start keep the order they were inserted
// in (a new item goes behind every item of its start).
//
// Leaves hold up to ADDRESS_LEAF_ITEMS pairs in two arrays and are chained
// in order, so a walk is a run through contiguous memory; the tree takes one
// allocation per leaf or inner node, never one per entry. Nothing here reads
// an entry: the table keeps what it needs in the pairs.
//
// The top bit of an item is a flag of the table's own (the line-symbol
// mark); each leaf counts the items that carry it, so that a search for the
// next flagged item passes over leaves without any.
//
// A position stays valid until the next insertion or erasure; `version`
// changes with each of them, so that a caller can tell a kept position from
// a stale one. Insertion reports std::bad_alloc as false and leaves the
// tree as it was.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int ADDRESS_LEAF_ITEMS = 252;      // a leaf takes 2048 bytes
constexpr int ADDRESS_INNER_CHILDREN = 127;  // an inner node takes 2048 bytes
constexpr uint32_t ADDRESS_ITEM_FLAG = 0x80000000u;

struct AddressInner;

struct AddressLeaf {
  uint16_t count = 0;
  uint16_t flagged = 0;  // items with ADDRESS_ITEM_FLAG
  AddressInner* parent = nullptr;
  AddressLeaf* prev = nullptr;
  AddressLeaf* next = nullptr;
  uint32_t start[ADDRESS_LEAF_ITEMS];
  uint32_t item[ADDRESS_LEAF_ITEMS];
};

struct AddressInner {
  uint16_t count = 0;
  bool leaves = false;  // the children are leaves
  AddressInner* parent = nullptr;
  // low[i]: every pair of child i has a place at or above it, every pair of
  // child i - 1 one at or below it (equal places may straddle two children).
  uint64_t low[ADDRESS_INNER_CHILDREN];
  void* child[ADDRESS_INNER_CHILDREN];
};

struct AddressIndex {
  void* root = nullptr;  // a leaf when height is 0
  int height = 0;
  AddressLeaf* first = nullptr;
  AddressLeaf* last = nullptr;
  uint32_t size = 0;
  uint64_t version = 0;
};

// A pair of the tree; leaf nullptr is the end of the order.
struct AddressPosition {
  AddressLeaf* leaf = nullptr;
  uint16_t index = 0;
};

// The sort key of a start address: its bucket, then the full address.
inline uint64_t address_place(uint32_t start) {
  return (static_cast<uint64_t>((start & 0x00FFFFFF) >> 14) << 32) | start;
}

inline bool address_at_end(const AddressPosition& p) { return p.leaf == nullptr; }
inline uint32_t address_start(const AddressPosition& p) { return p.leaf->start[p.index]; }
inline uint32_t address_item(const AddressPosition& p) { return p.leaf->item[p.index]; }

AddressPosition address_first(const AddressIndex& index);
AddressPosition address_last(const AddressIndex& index);
AddressPosition address_next(AddressPosition p);
// The pair before `p`; from the end, the last pair. At the first pair: the end.
AddressPosition address_prev(const AddressIndex& index, AddressPosition p);

// The first pair whose place is at or above (lower bound) or above (upper
// bound) `place`.
AddressPosition address_lower_bound(const AddressIndex& index, uint64_t place);
AddressPosition address_upper_bound(const AddressIndex& index, uint64_t place);

// The pair of `item` linked at `start`: searched among the pairs of that
// start first, then (for a start that was not the one linked) in the whole
// tree. The end when there is none.
AddressPosition address_find(const AddressIndex& index, uint32_t start, uint32_t item);

// The first pair at or after `p` whose item carries ADDRESS_ITEM_FLAG.
AddressPosition address_next_flagged(AddressPosition p);

// Inserts a pair behind every pair of the same place; `at` gets its
// position. False (nothing changed) when memory ran out.
bool address_insert(AddressIndex& index, uint32_t start, uint32_t item, AddressPosition* at);

// Removes the pair at `p` (not the end).
void address_erase(AddressIndex& index, AddressPosition p);

// Removes every pair and gives the nodes back.
void address_clear(AddressIndex& index);

// Bytes the nodes take, for tests and benchmarks.
size_t address_index_bytes(const AddressIndex& index);
