// The listing walk (count and range modes, short reads, user stop) and the
// "^" address ring of interactive assembly.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "asm68k/assemble_ring.h"
#include "asm68k/listing.h"

namespace {

// Target memory: words at even addresses; reads stop short at `limit`.
struct FakeTarget {
  std::map<uint32_t, uint16_t> memory;
  uint32_t limit = 0x1000000;
  std::vector<std::string> lines;
  int stop_after = -1;  // the user stops after this many lines
  std::vector<std::pair<uint32_t, uint16_t>> reads;

  void put(uint32_t address, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) {
      memory[address] = w;
      address += 2;
    }
  }
};

uint16_t read_words(void* context, uint16_t, uint32_t address, uint16_t count, uint16_t* buffer) {
  auto* t = static_cast<FakeTarget*>(context);
  t->reads.push_back({address, count});
  uint16_t n = 0;
  for (; n < count; ++n) {
    uint32_t a = (address + 2u * n) & 0xFFFFFF;
    if (a >= t->limit) break;
    auto it = t->memory.find(a);
    buffer[n] = it == t->memory.end() ? 0x4E71 : it->second;  // NOP elsewhere
  }
  return n;
}

int16_t show_line(void* context, const ListingLine& line) {
  auto* t = static_cast<FakeTarget*>(context);
  char address[16];
  std::snprintf(address, sizeof address, "%06X ", line.address);
  std::string text = address + format_listing_words(line);
  if (line.complete) text += std::string(" ") + line.text;
  t->lines.push_back(text);
  return t->stop_after < 0 || static_cast<int>(t->lines.size()) < t->stop_after;
}

ListingIo io_for(FakeTarget& t) { return ListingIo{read_words, show_line, &t}; }

TEST(Listing, CountModeListsInstructionsAndRemembersTheNext) {
  FakeTarget t;
  t.put(0x1000, {0x303C, 0x1234, 0x66FE, 0x4E75});
  uint32_t next = 0;
  EXPECT_EQ(list_count(io_for(t), 5, 0x1000, 3, 0, &next), LISTING_DONE);
  ASSERT_EQ(t.lines.size(), 3u);
  EXPECT_EQ(t.lines[0], "001000 303C1234             MOVE.W  #$1234,D0");
  EXPECT_EQ(t.lines[1], "001004 66FE                 BNE.S   $001004");
  EXPECT_EQ(t.lines[2], "001006 4E75                 RTS");
  EXPECT_EQ(next, 0x1008u);
}

TEST(Listing, RangeModeIncludesTheEndWordAndCutsTheLastInstruction) {
  FakeTarget t;
  t.put(0x1000, {0x4E71, 0x4E71, 0x4E71, 0x303C, 0x1234});
  uint32_t next = 0;
  EXPECT_EQ(list_range(io_for(t), 5, 0x1000, 0x1007, 0, &next), LISTING_DONE);
  ASSERT_EQ(t.lines.size(), 4u);
  EXPECT_EQ(t.lines[3], "001006 303C");  // needs a word past the range
  EXPECT_EQ(next, 0x100Au);
  ASSERT_EQ(t.reads.size(), 1u);
  EXPECT_EQ(t.reads[0].second, 4);  // (end - start + 2) / 2 words
}

TEST(Listing, RangeModeReadsInChunksWithoutSplittingInstructions) {
  FakeTarget t;
  // ADDI.W #1,D0 (two words) and NOP, over and over: 512-word chunks end
  // in the middle of an ADDI.
  for (uint32_t a = 0x2000; a < 0x2000 + 3000; a += 6) t.put(a, {0x0640, 0x0001, 0x4E71});
  uint32_t next = 0;
  EXPECT_EQ(list_range(io_for(t), 5, 0x2000, 0x2000 + 2998, 0, &next), LISTING_DONE);
  // 1500 words hold 500 instructions of ADDI.W #1,D0 + NOP pairs.
  int addi = 0;
  for (const std::string& l : t.lines) addi += l.find("ADDI.W") != std::string::npos;
  EXPECT_EQ(addi, 500);
  EXPECT_GT(t.reads.size(), 2u);
  // Every chunk after the first starts at an instruction: an ADDI or a NOP.
  for (size_t i = 1; i < t.reads.size(); ++i) {
    uint32_t offset = (t.reads[i].first - 0x2000) % 6;
    EXPECT_TRUE(offset == 0 || offset == 4) << std::hex << t.reads[i].first;
  }
  EXPECT_EQ(t.lines.size(), 1000u);
}

TEST(Listing, ShortReadsStopWithTheReadersError) {
  FakeTarget t;
  t.limit = 0x1004;
  t.put(0x1000, {0x4E71, 0x303C, 0x1234});
  uint32_t next = 0;
  EXPECT_EQ(list_count(io_for(t), 5, 0x1000, 10, 0, &next), LISTING_READ_FAILED);
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[1], "001002 303C");  // the rest of it could not be read
  t.lines.clear();
  EXPECT_EQ(list_count(io_for(t), 5, 0x1004, 1, 0, &next), LISTING_READ_FAILED);
  EXPECT_TRUE(t.lines.empty());
  t.lines.clear();
  EXPECT_EQ(list_range(io_for(t), 5, 0x1000, 0x1100, 0, &next), LISTING_READ_FAILED);
}

TEST(Listing, UserStopEndsQuietly) {
  FakeTarget t;
  t.stop_after = 2;
  uint32_t next = 0;
  EXPECT_EQ(list_count(io_for(t), 5, 0x1000, 10, 0, &next), LISTING_STOPPED);
  EXPECT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(next, 0x1004u);
  t.lines.clear();
  EXPECT_EQ(list_range(io_for(t), 5, 0x1000, 0x2000, 0, &next), LISTING_STOPPED);
}

TEST(Listing, AddressesStayWithin24Bits) {
  FakeTarget t;
  uint32_t next = 0;
  EXPECT_EQ(list_count(io_for(t), 5, 0xFFFFFE, 2, 0, &next), LISTING_DONE);
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[1].substr(0, 6), "000000");
  EXPECT_EQ(next, 2u);
}

TEST(AssembleRing, StepsBackAtMostSixteenTimes) {
  AssembleRing ring;
  uint32_t a = 0;
  EXPECT_FALSE(ring_step_back(ring, &a));
  for (uint32_t i = 0; i < 20; ++i) ring_remember(ring, 0x1000 + 2 * i);
  for (uint32_t i = 0; i < 16; ++i) {
    ASSERT_TRUE(ring_step_back(ring, &a));
    EXPECT_EQ(a, 0x1000 + 2 * (19 - i));
  }
  EXPECT_FALSE(ring_step_back(ring, &a));
  ring_remember(ring, 0x3000);
  ASSERT_TRUE(ring_step_back(ring, &a));
  EXPECT_EQ(a, 0x3000u);
}

}  // namespace
