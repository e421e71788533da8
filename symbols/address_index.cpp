/*
 * Keeps (start, item) pairs sorted by place in a tree of leaves and inner nodes, and answers
 * ordered walks, bound searches and lookups on it. Searches go down from the root through the lows
 * of the inner nodes, while walks follow the chain of leaves and do not touch the inner nodes. An
 * insertion into a full leaf first tries to pass pairs to a neighbour and splits when that fails;
 * an erasure removes an emptied leaf or merges a sparse one, and both kinds of change can climb to
 * the root. Between calls no leaf is empty, the leaf chain matches the order of the tree, and each
 * parent pointer and flagged count is up to date; the functions rely on this without checking it.
 */
#include "symbols/address_index.h"

#include <cstring>
#include <new>

namespace {

// With 252 items to a leaf this is 31: a neighbour with 221 pairs or fewer takes some, and one
// with 222 counts as full. The margin makes each shift move at least 15 pairs, so that the next
// insertion does not have to shift again at once.
constexpr int LEAF_ROOM_TO_SHIFT = ADDRESS_LEAF_ITEMS / 8;  // a neighbour takes pairs when it has this room
// This is 63, against 189 for the merged maximum. A merged leaf therefore keeps at least 63 free
// places, and a few insertions after a merge do not force a split.
constexpr int LEAF_MERGE_BELOW = ADDRESS_LEAF_ITEMS / 4;
constexpr int LEAF_MERGED_MAX = ADDRESS_LEAF_ITEMS * 3 / 4;

// Leaves store the bare start, which is not sorted as a plain number, so comparisons must go
// through the place. For example, 0x01000000 lies in bucket 0 and comes before 0x00004000 in
// bucket 1.
uint64_t leaf_place(const AddressLeaf* leaf, int i) { return address_place(leaf->start[i]); }

int flagged_in(const uint32_t* items, int count) {
  int n = 0;
  for (int i = 0; i < count; ++i) n += (items[i] & ADDRESS_ITEM_FLAG) != 0;
  return n;
}

// First pair of the leaf at or above `place` (upper: above).
int leaf_bound(const AddressLeaf* leaf, uint64_t place, bool upper) {
  // The result runs from 0 to count; count means that no pair of this leaf qualifies, and callers
  // pass it through normalised() or use it as the slot behind the last pair.
  int lo = 0, hi = leaf->count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const uint64_t p = leaf_place(leaf, mid);
    if (upper ? p <= place : p < place)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The child of an inner node that holds the bound: the last child whose low
// is below `place` (upper: at or below); the first child otherwise.
int child_bound(const AddressInner* node, uint64_t place, bool upper) {
  // The search starts at 1 because low[0] is not needed: whatever lies below low[1] belongs to
  // child 0. With lows 0, 10, 10, 20 and place 10, the lower bound gives child 0, since pairs of
  // place 10 may end that child, and the upper bound gives child 2, the last one that can hold
  // them.
  int lo = 1, hi = node->count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (upper ? node->low[mid] <= place : node->low[mid] < place)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo - 1;
}

// Nodes carry no type of their own, so the height decides when the pointer is a leaf. The index
// must have a root. The bound may still lie one past the end of the leaf returned, at the start of
// the next one.
AddressLeaf* descend(const AddressIndex& index, uint64_t place, bool upper) {
  void* node = index.root;
  for (int level = index.height; level > 0; --level) {
    const auto* inner = static_cast<const AddressInner*>(node);
    node = inner->child[child_bound(inner, place, upper)];
  }
  return static_cast<AddressLeaf*>(node);
}

// Turns a slot that may be one past the end of its leaf into a proper position. One step along the
// chain is enough because the next leaf holds at least one pair.
AddressPosition normalised(AddressLeaf* leaf, int i) {
  if (i < leaf->count) return AddressPosition{leaf, static_cast<uint16_t>(i)};
  return leaf->next ? AddressPosition{leaf->next, 0} : AddressPosition{};
}

// A linear search by pointer, as nodes do not store their own slot, which would change with each
// insertion before them. Callers pass a node together with its own parent, so -1 does not come up
// while the parent pointers are right.
int child_slot(const AddressInner* parent, const void* child) {
  for (int i = 0; i < parent->count; ++i)
    if (parent->child[i] == child) return i;
  return -1;
}

// `leaf` must tell the true type of the child, because the parent pointer lies at a different
// place in the two node types.
void set_parent(void* child, bool leaf, AddressInner* parent) {
  if (leaf)
    static_cast<AddressLeaf*>(child)->parent = parent;
  else
    static_cast<AddressInner*>(child)->parent = parent;
}

// Inner nodes taken before a split, so that a split that runs out of memory
// changes nothing.
struct SpareNodes {
  static constexpr int MAX = 32;  // inner nodes merge, so the tree never gets near this height
  AddressInner* node[MAX] = {};
  int count = 0;
  // There is no check for an empty store: nodes_for_split() has to count as many nodes as the
  // split takes.
  AddressInner* take() { return node[--count]; }
  void give_back() {
    while (count > 0) delete node[--count];
  }
};

// Puts `child` (with its low) at slot `at` of `parent`, splitting the parent
// (and its ancestors) when it is full.
void insert_child(AddressIndex& index, AddressInner* parent, int at, void* child, uint64_t low,
                  SpareNodes& spare) {
  // Read before the split, since the new right node must carry the same mark and set_parent()
  // needs it to cast the children.
  const bool leaf_children = parent->leaves;
  if (parent->count < ADDRESS_INNER_CHILDREN) {
    std::memmove(parent->child + at + 1, parent->child + at, sizeof(void*) * (parent->count - at));
    std::memmove(parent->low + at + 1, parent->low + at, sizeof(uint64_t) * (parent->count - at));
    parent->child[at] = child;
    parent->low[at] = low;
    ++parent->count;
    set_parent(child, leaf_children, parent);
    return;
  }
  AddressInner* right = spare.take();
  right->leaves = leaf_children;
  // A full node of 127 children keeps 63 and hands 64 to the right node. Both then have room, so
  // the nested call below takes the short path and uses no spare node.
  const int half = parent->count / 2;
  right->count = static_cast<uint16_t>(parent->count - half);
  std::memcpy(right->child, parent->child + half, sizeof(void*) * right->count);
  std::memcpy(right->low, parent->low + half, sizeof(uint64_t) * right->count);
  parent->count = static_cast<uint16_t>(half);
  // The moved children still point to the old parent; a later child_slot() on that parent would
  // not find them.
  for (int i = 0; i < right->count; ++i) set_parent(right->child[i], leaf_children, right);
  // A child that falls on the border goes to the end of the left node. The right node is thus
  // entered at slot 1 or later, and its low[0], which is handed to the grandparent below, stays
  // the one copied from the split.
  if (at <= half) {
    insert_child(index, parent, at, child, low, spare);
  } else {
    insert_child(index, right, at - half, child, low, spare);
  }
  AddressInner* grand = parent->parent;
  if (!grand) {
    AddressInner* root = spare.take();
    root->leaves = false;
    root->count = 2;
    root->child[0] = parent;
    // The first low of a root has nothing below it to be told apart from, so 0 serves as a bound
    // under every place.
    root->low[0] = 0;
    root->child[1] = right;
    root->low[1] = right->low[0];
    parent->parent = root;
    right->parent = root;
    index.root = root;
    ++index.height;
    return;
  }
  // The grandparent may be full too, in which case this call splits it in the same way, and so on
  // up to a new root.
  insert_child(index, grand, child_slot(grand, parent) + 1, right, right->low[0], spare);
}

// Inner nodes a split of `leaf` can need: one per full ancestor, and a new
// root when every ancestor is full.
int nodes_for_split(const AddressLeaf* leaf) {
  // The count stops at the first ancestor with room, as the split ends there. A leaf that is
  // itself the root has no parent and needs one node, the new root.
  int needed = 0;
  const AddressInner* p = leaf->parent;
  while (p && p->count == ADDRESS_INNER_CHILDREN) {
    ++needed;
    p = p->parent;
  }
  if (!p) ++needed;
  return needed;
}

// The leaf must have room, and `at` may equal count to append. Lows in the parent are left alone,
// so a caller that changes the first pair of a leaf has to see to them.
void put_pair(AddressLeaf* leaf, int at, uint32_t start, uint32_t item) {
  std::memmove(leaf->start + at + 1, leaf->start + at, sizeof(uint32_t) * (leaf->count - at));
  std::memmove(leaf->item + at + 1, leaf->item + at, sizeof(uint32_t) * (leaf->count - at));
  leaf->start[at] = start;
  leaf->item[at] = item;
  ++leaf->count;
  if (item & ADDRESS_ITEM_FLAG) ++leaf->flagged;
}

// Moves the last `n` pairs of `from` to the front of `to`.
void shift_right(AddressLeaf* from, AddressLeaf* to, int n) {
  std::memmove(to->start + n, to->start, sizeof(uint32_t) * to->count);
  std::memmove(to->item + n, to->item, sizeof(uint32_t) * to->count);
  std::memcpy(to->start, from->start + from->count - n, sizeof(uint32_t) * n);
  std::memcpy(to->item, from->item + from->count - n, sizeof(uint32_t) * n);
  // The count is taken over the pairs just copied, and the same number leaves one leaf and enters
  // the other, so that address_next_flagged() can go on trusting both.
  const int flagged = flagged_in(to->item, n);
  to->count = static_cast<uint16_t>(to->count + n);
  to->flagged = static_cast<uint16_t>(to->flagged + flagged);
  from->count = static_cast<uint16_t>(from->count - n);
  from->flagged = static_cast<uint16_t>(from->flagged - flagged);
}

// Moves the first `n` pairs of `from` to the end of `to`.
void shift_left(AddressLeaf* from, AddressLeaf* to, int n) {
  std::memcpy(to->start + to->count, from->start, sizeof(uint32_t) * n);
  std::memcpy(to->item + to->count, from->item, sizeof(uint32_t) * n);
  // Counted before the memmove below overwrites these items. When n is the whole count, as in a
  // merge, nothing is left to close up and `from` ends empty.
  const int flagged = flagged_in(from->item, n);
  std::memmove(from->start, from->start + n, sizeof(uint32_t) * (from->count - n));
  std::memmove(from->item, from->item + n, sizeof(uint32_t) * (from->count - n));
  to->count = static_cast<uint16_t>(to->count + n);
  to->flagged = static_cast<uint16_t>(to->flagged + flagged);
  from->count = static_cast<uint16_t>(from->count - n);
  from->flagged = static_cast<uint16_t>(from->flagged - flagged);
}

// Makes room in a full leaf by passing pairs to a neighbour under the same
// parent, so that leaves stay well filled; then puts the pair in. False
// when neither neighbour has room.
bool insert_by_sharing(AddressLeaf* leaf, int at, uint32_t start, uint32_t item, AddressPosition* pos) {
  AddressInner* parent = leaf->parent;
  if (!parent) return false;
  const int slot = child_slot(parent, leaf);
  if (slot + 1 < parent->count) {
    auto* right = static_cast<AddressLeaf*>(parent->child[slot + 1]);
    const int room = ADDRESS_LEAF_ITEMS - right->count;
    if (room >= LEAF_ROOM_TO_SHIFT) {
      // Half the room is passed on, which evens out the two leaves. A right neighbour with 152
      // pairs has room for 100 and takes 50, leaving 202 in each before the new pair goes in.
      const int n = room / 2;
      shift_right(leaf, right, n);
      // Set before the new pair is placed, which is sound because that pair enters the right leaf
      // at slot 1 or later: a slot equal to the reduced count goes to the end of the left one.
      parent->low[slot + 1] = leaf_place(right, 0);
      if (at <= leaf->count) {
        put_pair(leaf, at, start, item);
        *pos = AddressPosition{leaf, static_cast<uint16_t>(at)};
      } else {
        put_pair(right, at - leaf->count, start, item);
        *pos = AddressPosition{right, static_cast<uint16_t>(at - (leaf->count))};
      }
      return true;
    }
  }
  if (slot > 0) {
    auto* left = static_cast<AddressLeaf*>(parent->child[slot - 1]);
    const int room = ADDRESS_LEAF_ITEMS - left->count;
    if (room >= LEAF_ROOM_TO_SHIFT) {
      const int n = room / 2;
      const int left_count = left->count;
      shift_left(leaf, left, n);
      // The first n pairs now stand behind the left leaf's old ones. With 200 pairs there and n =
      // 26, slot 10 becomes slot 210 of the left leaf, and slot 100 becomes slot 74 of this one.
      if (at <= n) {
        put_pair(left, left_count + at, start, item);
        *pos = AddressPosition{left, static_cast<uint16_t>(left_count + at)};
      } else {
        put_pair(leaf, at - n, start, item);
        *pos = AddressPosition{leaf, static_cast<uint16_t>(at - n)};
      }
      parent->low[slot] = leaf_place(leaf, 0);
      return true;
    }
  }
  return false;
}

// Leaves the parent and the leaf itself alone; remove_leaf() sees to those. With no neighbour on
// either side, first and last both become null.
void unlink_leaf(AddressIndex& index, AddressLeaf* leaf) {
  if (leaf->prev)
    leaf->prev->next = leaf->next;
  else
    index.first = leaf->next;
  if (leaf->next)
    leaf->next->prev = leaf->prev;
  else
    index.last = leaf->prev;
}

void remove_child(AddressIndex& index, AddressInner* parent, int slot);

// Appends the children of `from` to `to`; `first_low` is the low of from's
// first child as from's parent knows it.
void append_children(AddressInner* from, AddressInner* to, uint64_t first_low) {
  for (int i = 0; i < from->count; ++i) {
    to->child[to->count + i] = from->child[i];
    to->low[to->count + i] = i == 0 ? first_low : from->low[i];
    set_parent(from->child[i], from->leaves, to);
  }
  to->count = static_cast<uint16_t>(to->count + from->count);
  from->count = 0;
}

// An inner node that fell below a quarter joins a neighbour under the same
// parent when both fit in three quarters of a node, so that deletions
// cannot leave a tall, thin tree.
void merge_inner_if_sparse(AddressIndex& index, AddressInner* node) {
  AddressInner* parent = node->parent;
  // With 127 children the limits are 31 and 95: a node of 30 joins a neighbour of 65, but not one
  // of 66. When neither neighbour fits, the node stays sparse.
  if (!parent || node->count >= ADDRESS_INNER_CHILDREN / 4) return;
  const int slot = child_slot(parent, node);
  if (slot + 1 < parent->count) {
    auto* right = static_cast<AddressInner*>(parent->child[slot + 1]);
    if (node->count + right->count <= ADDRESS_INNER_CHILDREN * 3 / 4) {
      append_children(right, node, parent->low[slot + 1]);
      // The children have moved already, so this takes out just the emptied node. It may go on to
      // merge or drop the parent, which is why neither `parent` nor `slot` is used afterwards.
      remove_child(index, parent, slot + 1);
      delete right;
      return;
    }
  }
  if (slot > 0) {
    auto* left = static_cast<AddressInner*>(parent->child[slot - 1]);
    if (left->count + node->count <= ADDRESS_INNER_CHILDREN * 3 / 4) {
      append_children(node, left, parent->low[slot]);
      remove_child(index, parent, slot);
      delete node;
    }
  }
}

// Takes child `slot` out of `parent`; an inner node left without children
// goes too, a sparse one joins a neighbour, and a root with one child gives
// way to it. `parent` may be gone when this returns.
void remove_child(AddressIndex& index, AddressInner* parent, int slot) {
  std::memmove(parent->child + slot, parent->child + slot + 1, sizeof(void*) * (parent->count - slot - 1));
  std::memmove(parent->low + slot, parent->low + slot + 1, sizeof(uint64_t) * (parent->count - slot - 1));
  --parent->count;
  AddressInner* grand = parent->parent;
  if (parent->count == 0) {
    if (grand) {
      // The grandparent lets go of the node before it is deleted, and child_slot() finds it by its
      // pointer. This call may in turn remove the grandparent.
      remove_child(index, grand, child_slot(grand, parent));
    } else {
      index.root = nullptr;
      index.height = 0;
    }
    delete parent;
    return;
  }
  if (!grand) {
    if (parent->count == 1) {
      // The remaining child becomes the root, and the height must fall with it, as descend() and
      // free_node() use the height to tell leaves from inner nodes. When a root over two leaves
      // loses one, the other becomes the root at height 0.
      index.root = parent->child[0];
      set_parent(index.root, parent->leaves, nullptr);
      --index.height;
      delete parent;
    }
    return;
  }
  merge_inner_if_sparse(index, parent);
}

void remove_leaf(AddressIndex& index, AddressLeaf* leaf) {
  // Done while the leaf still has its links; the leaf is deleted last because its parent pointer
  // is needed too. Its pairs must be gone or moved, since nothing here changes the size.
  unlink_leaf(index, leaf);
  if (leaf->parent) {
    remove_child(index, leaf->parent, child_slot(leaf->parent, leaf));
  } else {
    index.root = nullptr;
    index.height = 0;
  }
  delete leaf;
}

// A leaf that fell below a quarter joins a neighbour under the same parent
// when both fit in three quarters of a leaf.
void merge_if_sparse(AddressIndex& index, AddressLeaf* leaf) {
  AddressInner* parent = leaf->parent;
  if (!parent || leaf->count >= LEAF_MERGE_BELOW) return;
  const int slot = child_slot(parent, leaf);
  if (slot + 1 < parent->count) {
    auto* right = static_cast<AddressLeaf*>(parent->child[slot + 1]);
    // A leaf of 62 pairs takes in a right neighbour of up to 127. Pairs move to the left in both
    // cases, so the leaf that survives keeps its own low as a valid bound.
    if (leaf->count + right->count <= LEAF_MERGED_MAX) {
      shift_left(right, leaf, right->count);
      // Its count is 0 by now, but it is still in the chain and under the parent, and a walk or
      // address_last() would trip over an empty leaf.
      remove_leaf(index, right);
      return;
    }
  }
  if (slot > 0) {
    auto* left = static_cast<AddressLeaf*>(parent->child[slot - 1]);
    if (left->count + leaf->count <= LEAF_MERGED_MAX) {
      shift_left(leaf, left, leaf->count);
      remove_leaf(index, leaf);
    }
  }
}

size_t node_bytes(const void* node, int level) {
  if (level == 0) return sizeof(AddressLeaf);
  const auto* inner = static_cast<const AddressInner*>(node);
  size_t bytes = sizeof(AddressInner);
  for (int i = 0; i < inner->count; ++i) bytes += node_bytes(inner->child[i], level - 1);
  return bytes;
}

// `level` must be the height of the node above the leaves, as it picks the type to delete.
// Children go first because their pointers lie in the node.
void free_node(void* node, int level) {
  if (level == 0) {
    delete static_cast<AddressLeaf*>(node);
    return;
  }
  auto* inner = static_cast<AddressInner*>(node);
  for (int i = 0; i < inner->count; ++i) free_node(inner->child[i], level - 1);
  delete inner;
}

}  // namespace

AddressPosition address_first(const AddressIndex& index) {
  return index.first ? AddressPosition{index.first, 0} : AddressPosition{};
}

AddressPosition address_last(const AddressIndex& index) {
  if (!index.last) return AddressPosition{};
  // Taking 1 from the count relies on the last leaf holding at least one pair.
  return AddressPosition{index.last, static_cast<uint16_t>(index.last->count - 1)};
}

AddressPosition address_next(AddressPosition p) {
  if (!p.leaf) return p;
  return normalised(p.leaf, p.index + 1);
}

AddressPosition address_prev(const AddressIndex& index, AddressPosition p) {
  if (!p.leaf) return address_last(index);
  // Within a leaf this is a plain step back; at its first pair the walk moves to the last pair of
  // the leaf before.
  if (p.index > 0) return AddressPosition{p.leaf, static_cast<uint16_t>(p.index - 1)};
  if (!p.leaf->prev) return AddressPosition{};
  return AddressPosition{p.leaf->prev, static_cast<uint16_t>(p.leaf->prev->count - 1)};
}

AddressPosition address_lower_bound(const AddressIndex& index, uint64_t place) {
  if (!index.root) return AddressPosition{};
  AddressLeaf* leaf = descend(index, place, false);
  return normalised(leaf, leaf_bound(leaf, place, false));
}

AddressPosition address_upper_bound(const AddressIndex& index, uint64_t place) {
  if (!index.root) return AddressPosition{};
  AddressLeaf* leaf = descend(index, place, true);
  return normalised(leaf, leaf_bound(leaf, place, true));
}

AddressPosition address_find(const AddressIndex& index, uint32_t start, uint32_t item) {
  // The flag is masked out on both sides, so a pair is found whether or not its mark matches the
  // one passed in.
  const uint32_t wanted = item & ~ADDRESS_ITEM_FLAG;
  for (AddressPosition p = address_lower_bound(index, address_place(start)); p.leaf;) {
    AddressLeaf* leaf = p.leaf;
    int i = p.index;
    for (; i < leaf->count && leaf->start[i] == start; ++i)
      if ((leaf->item[i] & ~ADDRESS_ITEM_FLAG) == wanted)
        return AddressPosition{leaf, static_cast<uint16_t>(i)};
    // Stopping inside a leaf means a pair with another start was met, so the run of equal starts
    // is over. Reaching the end of the leaf does not say that, as the run can go on in the next
    // one.
    if (i < leaf->count) break;
    p = leaf->next ? AddressPosition{leaf->next, 0} : AddressPosition{};
  }
  // This visits the leaves one by one, so its cost grows with the size of the tree, also for an
  // item that is not there at all.
  for (AddressLeaf* leaf = index.first; leaf; leaf = leaf->next)
    for (int i = 0; i < leaf->count; ++i)
      if ((leaf->item[i] & ~ADDRESS_ITEM_FLAG) == wanted)
        return AddressPosition{leaf, static_cast<uint16_t>(i)};
  return AddressPosition{};
}

AddressPosition address_next_flagged(AddressPosition p) {
  for (AddressLeaf* leaf = p.leaf; leaf; leaf = leaf->next) {
    if (leaf->flagged != 0) {
      // The index of `p` counts only in its own leaf; the leaves after it are searched from slot
      // 0. From the end position the loop does not run and the end comes back.
      for (int i = leaf == p.leaf ? p.index : 0; i < leaf->count; ++i)
        if (leaf->item[i] & ADDRESS_ITEM_FLAG) return AddressPosition{leaf, static_cast<uint16_t>(i)};
    }
  }
  return AddressPosition{};
}

bool address_insert(AddressIndex& index, uint32_t start, uint32_t item, AddressPosition* at) {
  const uint64_t place = address_place(start);
  if (!index.root) {
    auto* leaf = new (std::nothrow) AddressLeaf;
    if (!leaf) return false;
    put_pair(leaf, 0, start, item);
    index.root = index.first = index.last = leaf;
    index.height = 0;
    index.size = 1;
    ++index.version;
    *at = AddressPosition{leaf, 0};
    return true;
  }
  // Symbols usually come in address order: behind the last pair, no descent.
  AddressLeaf* leaf = index.last;
  int slot = leaf->count;
  // A place equal to the last one also stays on the short path, which keeps the new pair behind
  // its equals. Otherwise the upper bound finds the slot behind them.
  if (place < leaf_place(leaf, leaf->count - 1)) {
    leaf = descend(index, place, true);
    slot = leaf_bound(leaf, place, true);
  }
  if (leaf->count < ADDRESS_LEAF_ITEMS) {
    put_pair(leaf, slot, start, item);
    *at = AddressPosition{leaf, static_cast<uint16_t>(slot)};
  } else if (!insert_by_sharing(leaf, slot, start, item, at)) {
    // Split. Pairs that arrive in address order leave full leaves behind.
    SpareNodes spare;
    const int needed = nodes_for_split(leaf);
    auto* right = new (std::nothrow) AddressLeaf;
    // The limit is tested before the loop writes to the array. Up to this point the tree is
    // untouched, so failure has only the fresh nodes to give back, and `at` is not written.
    bool ok = right != nullptr && needed <= SpareNodes::MAX;
    for (int i = 0; ok && i < needed; ++i) {
      spare.node[spare.count] = new (std::nothrow) AddressInner;
      ok = spare.node[spare.count] != nullptr;
      if (ok) ++spare.count;
    }
    if (!ok) {
      delete right;
      spare.give_back();
      return false;
    }
    const int old_count = leaf->count;
    const bool append = slot == old_count;
    // From a full leaf of 252, slot 252 moves nothing and the new leaf starts with the new pair
    // alone. Slot 100 leaves 127 and 126 pairs, and slot 200 goes to slot 74 of the right leaf,
    // leaving 126 and 127.
    const int keep = append ? old_count : old_count / 2;
    if (keep < old_count) shift_right(leaf, right, old_count - keep);
    // The test for append is needed because slot equals keep in that case, and the pair would go
    // into the leaf that is still full.
    if (!append && slot <= keep) {
      put_pair(leaf, slot, start, item);
      *at = AddressPosition{leaf, static_cast<uint16_t>(slot)};
    } else {
      put_pair(right, slot - keep, start, item);
      *at = AddressPosition{right, static_cast<uint16_t>(slot - keep)};
    }
    right->prev = leaf;
    right->next = leaf->next;
    if (leaf->next)
      leaf->next->prev = right;
    else
      index.last = right;
    leaf->next = right;
    // Read after the pair is placed, because in the append case the right leaf has no pair before
    // that.
    const uint64_t low = leaf_place(right, 0);
    if (leaf->parent) {
      insert_child(index, leaf->parent, child_slot(leaf->parent, leaf) + 1, right, low, spare);
    } else {
      AddressInner* root = spare.take();
      root->leaves = true;
      root->count = 2;
      root->child[0] = leaf;
      root->low[0] = 0;
      root->child[1] = right;
      root->low[1] = low;
      leaf->parent = root;
      right->parent = root;
      index.root = root;
      index.height = 1;
    }
    spare.give_back();
  }
  ++index.size;
  ++index.version;
  return true;
}

void address_erase(AddressIndex& index, AddressPosition p) {
  AddressLeaf* leaf = p.leaf;
  if (!leaf) return;
  // Done before the item is overwritten by the move below. `p` must be a current position, as its
  // index is not checked.
  if (leaf->item[p.index] & ADDRESS_ITEM_FLAG) --leaf->flagged;
  std::memmove(leaf->start + p.index, leaf->start + p.index + 1,
               sizeof(uint32_t) * (leaf->count - p.index - 1));
  std::memmove(leaf->item + p.index, leaf->item + p.index + 1,
               sizeof(uint32_t) * (leaf->count - p.index - 1));
  --leaf->count;
  --index.size;
  ++index.version;
  if (leaf->count == 0)
    remove_leaf(index, leaf);
  else
    merge_if_sparse(index, leaf);
}

void address_clear(AddressIndex& index) {
  if (index.root) free_node(index.root, index.height);
  // The version is carried over the reset and raised, also for an empty index; starting again from
  // 0 could make a position kept from before look current.
  const uint64_t version = index.version + 1;
  index = AddressIndex{};
  index.version = version;
}

size_t address_index_bytes(const AddressIndex& index) {
  return index.root ? node_bytes(index.root, index.height) : 0;
}
