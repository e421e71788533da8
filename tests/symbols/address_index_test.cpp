// The address order's B+ tree on its own: random insertions and erasures
// checked against a plain sorted model, with the tree's own invariants
// (leaf chain, lows, parents, counts of marked items) after every batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "symbols/address_index.h"

namespace {

struct Pair {
  uint32_t start;
  uint32_t item;
};

// The order the tree must keep: by place, equal places in insertion order.
void model_insert(std::vector<Pair>& model, uint32_t start, uint32_t item) {
  auto at = std::upper_bound(model.begin(), model.end(), address_place(start),
                             [](uint64_t place, const Pair& p) { return place < address_place(p.start); });
  model.insert(at, Pair{start, item});
}

std::vector<Pair> walk(const AddressIndex& index) {
  std::vector<Pair> out;
  for (AddressPosition p = address_first(index); p.leaf; p = address_next(p))
    out.push_back(Pair{address_start(p), address_item(p)});
  return out;
}

// Every pair of child i lies at or above low[i] and every pair of child
// i - 1 at or below it; parents point back; leaf counts of marks are right.
void check_node(const void* node, int level, const AddressInner* parent, uint64_t low, bool has_low,
                uint64_t high, bool has_high, size_t* pairs) {
  if (level == 0) {
    const auto* leaf = static_cast<const AddressLeaf*>(node);
    ASSERT_EQ(leaf->parent, parent);
    ASSERT_GT(leaf->count, 0);
    int flagged = 0;
    for (int i = 0; i < leaf->count; ++i) {
      const uint64_t place = address_place(leaf->start[i]);
      if (has_low) {
        ASSERT_GE(place, low);
      }
      if (has_high) {
        ASSERT_LE(place, high);
      }
      if (i > 0) {
        ASSERT_LE(address_place(leaf->start[i - 1]), place);
      }
      flagged += (leaf->item[i] & ADDRESS_ITEM_FLAG) != 0;
    }
    ASSERT_EQ(leaf->flagged, flagged);
    *pairs += leaf->count;
    return;
  }
  const auto* inner = static_cast<const AddressInner*>(node);
  ASSERT_EQ(inner->parent, parent);
  ASSERT_GT(inner->count, 0);
  for (int i = 0; i < inner->count; ++i) {
    const bool child_has_low = i > 0 || has_low;
    const uint64_t child_low = i > 0 ? inner->low[i] : low;
    const bool child_has_high = i + 1 < inner->count || has_high;
    const uint64_t child_high = i + 1 < inner->count ? inner->low[i + 1] : high;
    check_node(inner->child[i], level - 1, inner, child_low, child_has_low, child_high, child_has_high,
               pairs);
  }
}

void check_tree(const AddressIndex& index, const std::vector<Pair>& model) {
  ASSERT_EQ(index.size, model.size());
  const std::vector<Pair> pairs = walk(index);
  ASSERT_EQ(pairs.size(), model.size());
  for (size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(pairs[i].start, model[i].start) << i;
    ASSERT_EQ(pairs[i].item, model[i].item) << i;
  }
  if (!index.root) {
    ASSERT_EQ(index.first, nullptr);
    return;
  }
  size_t counted = 0;
  check_node(index.root, index.height, nullptr, 0, false, 0, false, &counted);
  ASSERT_EQ(counted, model.size());
  // The chain backwards gives the same pairs.
  size_t n = 0;
  for (AddressPosition p = address_last(index); p.leaf; p = address_prev(index, p)) ++n;
  ASSERT_EQ(n, model.size());
}

size_t model_lower(const std::vector<Pair>& model, uint64_t place) {
  size_t i = 0;
  while (i < model.size() && address_place(model[i].start) < place) ++i;
  return i;
}

// Index of a position in the walk, model.size() for the end.
size_t index_of(const AddressIndex& index, AddressPosition at) {
  size_t i = 0;
  for (AddressPosition p = address_first(index); p.leaf; p = address_next(p), ++i)
    if (p.leaf == at.leaf && p.index == at.index) return i;
  return i;
}

void random_run(unsigned seed, uint32_t spread, bool ascending) {
  std::mt19937 rng(seed);
  AddressIndex index;
  std::vector<Pair> model;
  uint32_t next_item = 1;
  auto random_start = [&]() -> uint32_t {
    uint32_t a = rng() % spread;
    if (rng() % 16 == 0) a |= 0x01000000u * (1 + rng() % 3);  // sorts at its bucket's end
    if (rng() % 4 == 0 && !model.empty()) a = model[rng() % model.size()].start;
    return a;
  };
  uint32_t rising = 0;
  for (int round = 0; round < 12; ++round) {
    const bool growing = round % 3 != 2;
    for (int step = 0; step < 1500; ++step) {
      if (growing || model.empty() || rng() % 4 == 0) {
        const uint32_t start = ascending ? (rising += rng() % 3) : random_start();
        const uint32_t item = next_item++ | (rng() % 5 == 0 ? ADDRESS_ITEM_FLAG : 0);
        AddressPosition at;
        ASSERT_TRUE(address_insert(index, start, item, &at));
        ASSERT_EQ(address_start(at), start);
        ASSERT_EQ(address_item(at), item);
        model_insert(model, start, item);
      } else {
        const Pair victim = model[rng() % model.size()];
        const AddressPosition at = address_find(index, victim.start, victim.item);
        ASSERT_NE(at.leaf, nullptr);
        ASSERT_EQ(address_item(at), victim.item);
        address_erase(index, at);
        model.erase(
            std::find_if(model.begin(), model.end(), [&](const Pair& p) { return p.item == victim.item; }));
      }
    }
    check_tree(index, model);
    // Bounds, found against the model.
    for (int probe = 0; probe < 200; ++probe) {
      const uint64_t place = address_place(random_start() + rng() % 3);
      const size_t lower = model_lower(model, place);
      size_t upper = lower;
      while (upper < model.size() && address_place(model[upper].start) == place) ++upper;
      ASSERT_EQ(index_of(index, address_lower_bound(index, place)), lower);
      ASSERT_EQ(index_of(index, address_upper_bound(index, place)), upper);
      // The next marked pair from the lower bound.
      size_t marked = lower;
      while (marked < model.size() && !(model[marked].item & ADDRESS_ITEM_FLAG)) ++marked;
      ASSERT_EQ(index_of(index, address_next_flagged(address_lower_bound(index, place))), marked);
    }
  }
  // Emptied pair by pair, the tree gives every node back.
  while (!model.empty()) {
    const Pair victim = model[rng() % model.size()];
    address_erase(index, address_find(index, victim.start, victim.item));
    model.erase(
        std::find_if(model.begin(), model.end(), [&](const Pair& p) { return p.item == victim.item; }));
  }
  check_tree(index, model);
  EXPECT_EQ(index.root, nullptr);
  EXPECT_EQ(address_index_bytes(index), 0u);
}

TEST(AddressIndex, RandomInsertionsAndErasuresKeepTheOrder) {
  random_run(1, 0x40000, false);  // many pairs to a bucket
  random_run(2, 0x1000000, false);
  random_run(3, 64, false);  // long runs of one start
}

TEST(AddressIndex, ALargeTreeThinnedOutAndGrownAgainStaysSound) {
  // Enough pairs for inner nodes to split, then erasures that empty most
  // leaves, so that leaves and inner nodes join their neighbours.
  std::mt19937 rng(11);
  AddressIndex index;
  struct Made {
    uint32_t start, item, stamp;
  };
  std::vector<Made> live;
  uint32_t stamp = 0;
  auto insert_some = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const uint32_t start = rng() % 0x200000;
      const uint32_t item = ++stamp | (rng() % 7 == 0 ? ADDRESS_ITEM_FLAG : 0);
      AddressPosition at;
      ASSERT_TRUE(address_insert(index, start, item, &at));
      live.push_back(Made{start, item, stamp});
    }
  };
  auto erase_some = [&](size_t keep) {
    std::shuffle(live.begin(), live.end(), rng);
    while (live.size() > keep) {
      const Made m = live.back();
      live.pop_back();
      const AddressPosition at = address_find(index, m.start, m.item);
      ASSERT_NE(at.leaf, nullptr);
      address_erase(index, at);
    }
  };
  auto check = [&]() {
    std::vector<Made> sorted = live;
    std::sort(sorted.begin(), sorted.end(), [](const Made& a, const Made& b) {
      const uint64_t pa = address_place(a.start), pb = address_place(b.start);
      return pa != pb ? pa < pb : a.stamp < b.stamp;
    });
    std::vector<Pair> model;
    for (const Made& m : sorted) model.push_back(Pair{m.start, m.item});
    check_tree(index, model);
  };
  insert_some(120000);
  check();
  const int tall = index.height;
  EXPECT_GE(tall, 2);
  erase_some(3000);
  check();
  EXPECT_LE(index.height, tall);
  insert_some(60000);
  check();
  erase_some(0);
  check();
  EXPECT_EQ(index.root, nullptr);
}

TEST(AddressIndex, PairsInAddressOrderFillTheLeaves) {
  AddressIndex index;
  constexpr uint32_t COUNT = 100000;
  AddressPosition at;
  for (uint32_t i = 0; i < COUNT; ++i) ASSERT_TRUE(address_insert(index, i * 4, i + 1, &at));
  // Appended pairs leave full leaves behind: the tree takes little more
  // than the pairs themselves.
  const double per_pair = static_cast<double>(address_index_bytes(index)) / COUNT;
  EXPECT_LT(per_pair, 8.3);
  EXPECT_EQ(at.leaf, index.last);
  // Then pairs in a random order still keep them well filled.
  std::mt19937 rng(5);
  for (uint32_t i = 0; i < COUNT; ++i)
    ASSERT_TRUE(address_insert(index, rng() % (COUNT * 4), COUNT + i + 1, &at));
  EXPECT_LT(static_cast<double>(address_index_bytes(index)) / (2 * COUNT), 10.5);
  address_clear(index);
  EXPECT_EQ(index.size, 0u);
  EXPECT_EQ(address_first(index).leaf, nullptr);
}

TEST(AddressIndex, FindTakesTheLinkedStartAndFallsBackToAWalk) {
  AddressIndex index;
  AddressPosition at;
  for (uint32_t i = 1; i <= 600; ++i) ASSERT_TRUE(address_insert(index, 0x1000 + i % 3, i, &at));
  const AddressPosition found = address_find(index, 0x1001, 301);  // 301 % 3 == 1
  ASSERT_NE(found.leaf, nullptr);
  EXPECT_EQ(address_item(found), 301u);
  // The mark is no part of the item's identity.
  EXPECT_EQ(address_item(address_find(index, 0x1001, 301 | ADDRESS_ITEM_FLAG)), 301u);
  // A start other than the linked one still finds the item.
  EXPECT_EQ(address_item(address_find(index, 0x5000, 301)), 301u);
  EXPECT_EQ(address_find(index, 0x1001, 9999).leaf, nullptr);
  address_clear(index);
}

}  // namespace
