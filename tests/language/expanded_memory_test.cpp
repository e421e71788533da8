// Expanded memory on the stand-in manager: the blocks taken at start-up,
// the heap inside each block, switching blocks, and the manager's failures.
#include "language/expanded_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ems_manager.h"

namespace {

// Drives the block allocator in g_ems against a manager whose page count and failures each test
// chooses. A test installs the manager, lets ems_init take its pages as blocks of four, then
// allocates, frees and switches blocks, and reads the result from free_hint and the chunk lists.
// All blocks appear at one frame address, so a data pointer means something only together with its
// block number. Messages from the allocator arrive through ems_hooks.report and collect in this
// string, which the tests compare as a whole.
std::string reports;
// Appends instead of replacing, so an unexpected second message also breaks the exact comparisons.
void record_report(const char* text) { reports += text; }

class ExpandedMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The string outlives each fixture object, so text from an earlier test would otherwise still
    // be in it.
    reports.clear();
    ems_hooks.report = record_report;
  }
  void TearDown() override {
    // Releasing comes first, while the manager is still there to take the pages back. The failure
    // armed by a test is then cleared, so it cannot reach the next one.
    ems_release();
    emm_fail_call(0, 0, 0);
    emm_remove();
    ems_hooks = EmsHooks{};
  }
  // Sets up a manager with `pages` free pages and takes them.
  static bool start(uint16_t pages) {
    if (!emm_install(pages)) return false;
    return ems_init();
  }
  // Counts the entries with usable set, so a block that was left out during set-up does not count.
  static int usable_blocks() {
    int n = 0;
    for (int b = 0; b < g_ems.block_count; ++b) n += g_ems.blocks[b].usable;
    return n;
  }
  // Turns a data pointer into the offset of its chunk, the form that free_hint and
  // EmsChunk::offset use. The pointer lies just behind the chunk header, so the first chunk of a
  // block gives 0.
  static uint32_t offset_of(const uint8_t* data) {
    return static_cast<uint32_t>(data - g_ems.frame - EMS_CHUNK_HEADER);
  }
};

TEST_F(ExpandedMemoryTest, TakesOneBlockPerFourFreePagesUpTo32) {
  const struct {
    uint16_t pages;
    int blocks;
  } cases[] = {{4, 1}, {7, 1}, {8, 2}, {127, 31}, {128, 32}, {200, 32}, {2048, 32}};
  // The count is pages / 4, cut off at 32: 7 pages give one block and leave 3 free, 127 give 31
  // and also leave 3, and 200 give 32 and leave 72.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pages);
    ASSERT_TRUE(start(c.pages));
    EXPECT_TRUE(g_ems.in_use);
    EXPECT_EQ(g_ems.block_count, c.blocks);
    EXPECT_EQ(usable_blocks(), c.blocks);
    EXPECT_EQ(g_ems.current, 0);
    uint16_t free_pages = 0, total = 0;
    ASSERT_EQ(emm_get_page_counts(&free_pages, &total), EMM_OK);
    EXPECT_EQ(free_pages, c.pages - 4 * c.blocks);  // what is left stays free
    ems_release();
    ASSERT_EQ(emm_get_page_counts(&free_pages, &total), EMM_OK);
    EXPECT_EQ(free_pages, c.pages);  // every page given back
    EXPECT_FALSE(g_ems.in_use);
  }
  EXPECT_EQ(reports, "");
}

TEST_F(ExpandedMemoryTest, WithoutAManagerNothingIsUsedAndNothingSaid) {
  emm_remove();
  EXPECT_FALSE(ems_init());
  EXPECT_FALSE(g_ems.in_use);
  uint8_t* data = nullptr;
  int block = 0;
  EXPECT_FALSE(ems_allocate(16, &data, &block));
  EXPECT_EQ(reports, "");
}

TEST_F(ExpandedMemoryTest, FewerThanFourFreePagesAreReportedAndNotUsed) {
  // Three pages do not fill one block. The message checked below shows that it was ems_init that
  // refused, since start also returns false when the installation fails.
  EXPECT_FALSE(start(3));
  EXPECT_FALSE(g_ems.in_use);
  EXPECT_EQ(reports, "EMS : Command = 42 ,Status = 3, Not Enough memory \n");
}

TEST_F(ExpandedMemoryTest, AFreshBlockIsOneFreeChunk) {
  ASSERT_TRUE(start(8));
  for (int b = 0; b < 2; ++b) {
    std::vector<EmsChunk> chunks = ems_block_chunks(b);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].offset, 0u);
    EXPECT_EQ(chunks[0].state, EMS_CHUNK_FREE);
    EXPECT_EQ(chunks[0].size, EMS_BLOCK_BYTES);
    EXPECT_EQ(g_ems.blocks[b].free_hint, 0);
  }
}

TEST_F(ExpandedMemoryTest, RequestsTakeChunksOfTheirSizePlusTheHeaderInEights) {
  const struct {
    size_t request;
    uint32_t chunk;
  } cases[] = {{0, 16},  {5, 16},  {7, 16},  {8, 16},  {12, 16},
               {13, 24}, {20, 24}, {21, 32}, {28, 32}, {116, 120}};
  ASSERT_TRUE(start(4));
  uint32_t expected_offset = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    // The table fits a 4-byte header, rounding up to a multiple of 8 and a smallest chunk of 16. A
    // request of 12 needs exactly 16, 13 needs 17 and so takes 24, and 0 still takes 16.
    EXPECT_EQ(ems_chunk_size(c.request), c.chunk);
    uint8_t* data = nullptr;
    int block = -1;
    ASSERT_TRUE(ems_allocate(c.request, &data, &block));
    EXPECT_EQ(block, 0);
    EXPECT_EQ(offset_of(data), expected_offset);  // first fit: one behind the other
    expected_offset += c.chunk;
    EXPECT_EQ(g_ems.blocks[0].free_hint, expected_offset);  // the rest, free behind it
  }
  std::vector<EmsChunk> chunks = ems_block_chunks(0);
  ASSERT_EQ(chunks.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(chunks[i].state, EMS_CHUNK_USED);
    EXPECT_EQ(chunks[i].size, cases[i].chunk);
  }
  EXPECT_EQ(chunks.back().state, EMS_CHUNK_FREE);
  // The ten chunks add up to 5 * 16 + 2 * 24 + 2 * 32 + 120 = 312 bytes, so the free rest must
  // start at 312 and reach the end of the block.
  EXPECT_EQ(chunks.back().size, EMS_BLOCK_BYTES - expected_offset);
  EXPECT_EQ(ems_chunk_size(EMS_BLOCK_BYTES), 0u);  // can never fit
}

TEST_F(ExpandedMemoryTest, FreedNeighboursJoinIntoOneChunk) {
  ASSERT_TRUE(start(4));
  uint8_t* a = nullptr;
  uint8_t* b = nullptr;
  uint8_t* c = nullptr;
  uint8_t* d = nullptr;
  int block = 0;
  ASSERT_TRUE(ems_allocate(20, &a, &block));  // 24 bytes at 0
  ASSERT_TRUE(ems_allocate(20, &b, &block));  // at 24
  ASSERT_TRUE(ems_allocate(20, &c, &block));  // at 48
  ASSERT_TRUE(ems_allocate(20, &d, &block));  // at 72, the rest free from 96

  ems_free(0, b);  // alone between used chunks
  EXPECT_EQ(g_ems.blocks[0].free_hint, 24);
  ems_free(0, c);  // joins the free chunk before it
  // Four chunks remain: a at 0, the joined one at 24, d at 72 and the free rest at 96.
  std::vector<EmsChunk> chunks = ems_block_chunks(0);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[1].offset, 24u);
  EXPECT_EQ(chunks[1].state, EMS_CHUNK_FREE);
  EXPECT_EQ(chunks[1].size, 48u);  // the joint size of b and c

  ems_free(0, a);  // joins the free chunk after it
  chunks = ems_block_chunks(0);
  ASSERT_EQ(chunks.size(), 3u);
  // 24 bytes of a plus the 48 already joined. The hint moves back to 0 because the lowest free
  // chunk now starts there.
  EXPECT_EQ(chunks[0].size, 72u);
  EXPECT_EQ(g_ems.blocks[0].free_hint, 0);

  ems_free(0, d);  // joins both sides: the whole block again
  chunks = ems_block_chunks(0);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].size, EMS_BLOCK_BYTES);
}

TEST_F(ExpandedMemoryTest, AFreedChunkIsUsedAgainFirst) {
  ASSERT_TRUE(start(4));
  uint8_t* first = nullptr;
  uint8_t* second = nullptr;
  uint8_t* again = nullptr;
  int block = 0;
  ASSERT_TRUE(ems_allocate(100, &first, &block));
  ASSERT_TRUE(ems_allocate(100, &second, &block));
  ems_free(0, first);
  ASSERT_TRUE(ems_allocate(100, &again, &block));
  EXPECT_EQ(again, first);
  // The second chunk starts at 104 and is 104 long, so the hint must pass over it to 208 once the
  // first gap is filled again.
  EXPECT_EQ(g_ems.blocks[0].free_hint, offset_of(second) + 104);
}

TEST_F(ExpandedMemoryTest, AFullBlockSendsRequestsToTheNext) {
  ASSERT_TRUE(start(8));
  uint8_t* data = nullptr;
  int block = -1;
  int in_first = 0;
  while (ems_allocate(116, &data, &block) && block == 0) ++in_first;
  EXPECT_EQ(in_first, static_cast<int>(EMS_BLOCK_BYTES / 120));  // 546 chunks of 120 bytes
  EXPECT_EQ(block, 1);
  EXPECT_EQ(offset_of(data), 0u);
  EXPECT_EQ(g_ems.blocks[0].free_hint, EMS_BLOCK_FULL);  // 16 bytes left: no 120-byte chunk
  // Starts at 1 because the request that ended the loop above already took a chunk in the second
  // block.
  int in_second = 1;
  while (ems_allocate(116, &data, &block)) ++in_second;
  EXPECT_EQ(in_second, in_first);
  EXPECT_EQ(g_ems.blocks[1].free_hint, EMS_BLOCK_FULL);
  // A small request still finds no room: both hints say full.
  EXPECT_FALSE(ems_allocate(8, &data, &block));
}

TEST_F(ExpandedMemoryTest, EachBlockKeepsItsOwnDataBehindTheOneFrame) {
  ASSERT_TRUE(start(12));
  std::vector<uint8_t*> places;
  for (int b = 0; b < 3; ++b) {
    ASSERT_TRUE(ems_select_block(b));
    uint8_t* data = nullptr;
    int block = -1;
    // Fill the block so the next request goes to the next block.
    while (ems_allocate(60000, &data, &block) && block == b) {
      std::memset(data, 'a' + b, 60000);
      places.push_back(data);
    }
    // The request that ended the loop may have landed in the next block. It is given back so that
    // this block is empty when its own turn comes. A 60000-byte request takes a chunk of 60008 and
    // leaves 5528 bytes, so a second one never fits beside it.
    if (block != b) ems_free(block, data);
  }
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0], places[1]);  // the same frame address in every block
  for (int round = 0; round < 2; ++round) {
    for (int b = 2; b >= 0; --b) {
      ASSERT_TRUE(ems_select_block(b));
      EXPECT_EQ(places[b][0], 'a' + b);
      // With four pages of 16384 bytes to a block, the first byte lies in the first page and this
      // one in the fourth, so both ends of the mapping are checked.
      EXPECT_EQ(places[b][59999], 'a' + b);
    }
  }
  EXPECT_FALSE(ems_select_block(3));  // not a block
  EXPECT_FALSE(ems_select_block(-1));
}

TEST_F(ExpandedMemoryTest, SwitchingCostsOneSaveAndOneRestore) {
  ASSERT_TRUE(start(8));
  // Compared with a starting value, so that switches counted during set-up do not matter.
  uint64_t before = g_ems.switches;
  EXPECT_TRUE(ems_select_block(0));  // current already: nothing
  EXPECT_EQ(g_ems.switches, before);
  EXPECT_TRUE(ems_select_block(1));
  EXPECT_TRUE(ems_select_block(0));
  EXPECT_EQ(g_ems.switches, before + 2);
}

TEST_F(ExpandedMemoryTest, ResetEmptiesEveryBlock) {
  ASSERT_TRUE(start(8));
  uint8_t* data = nullptr;
  int block = 0;
  // Each chunk is 30008 bytes, so two fit in a block and the loop ends after four. The pointers it
  // got are not to be used after the reset.
  while (ems_allocate(30000, &data, &block)) {}
  ems_reset();
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(ems_block_chunks(b).size(), 1u);
    EXPECT_EQ(g_ems.blocks[b].free_hint, 0);
  }
  ASSERT_TRUE(ems_allocate(30000, &data, &block));
  EXPECT_EQ(block, 0);
}

TEST_F(ExpandedMemoryTest, FreeingSomethingThatIsNoChunkChangesNothing) {
  ASSERT_TRUE(start(4));
  uint8_t* data = nullptr;
  int block = 0;
  ASSERT_TRUE(ems_allocate(20, &data, &block));
  ems_free(0, data + 8);  // inside the chunk
  ems_free(0, nullptr);
  ems_free(5, data);         // no such block
  ems_free(0, g_ems.frame);  // before any data
  std::vector<EmsChunk> chunks = ems_block_chunks(0);
  // The used chunk and the free rest, just as before the four wrong calls. A call that had been
  // taken as valid would have left a single free chunk or a damaged list.
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].state, EMS_CHUNK_USED);
  ems_free(0, data);
  ems_free(0, data);  // a second time: it is free already
  EXPECT_EQ(ems_block_chunks(0).size(), 1u);
}

TEST_F(ExpandedMemoryTest, AFailingManagerCallIsReportedWithItsStatusText) {
  const struct {
    uint8_t function;
    int nth;
    uint8_t status;
    bool in_use;
    int blocks;
    const char* report;
  } cases[] = {
      {EMM_GET_VERSION, 1, 0x80, false, 0, "EMS : Command = 46 ,Status = 80, EMM software not execute \n"},
      {EMM_GET_PAGE_COUNTS, 1, 0x81, false, 0, "EMS : Command = 42 ,Status = 81, EMM hardware not execute\n"},
      {EMM_GET_PAGE_FRAME, 1, 0x84, false, 0, "EMS : Command = 41 ,Status = 84, Bad Function code.\n"},
      // A block that cannot be allocated, mapped or saved is left out.
      {EMM_ALLOCATE_PAGES, 2, 0x88, true, 2, "EMS : Command = 43 ,Status = 88, Bad unallocate page\n"},
      {EMM_MAP_PAGE, 3, 0x8B, true, 2, "EMS : Command = 44 ,Status = 8b, Over the physical page no."},
      {EMM_SAVE_PAGE_MAP, 1, 0x8C, true, 2, "EMS : Command = 47 ,Status = 8c, Can't save page map status.\n"},
      // A status the table does not know is not reported.
      {EMM_ALLOCATE_PAGES, 1, 0x7F, true, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    reports.clear();
    // Twelve pages would give three usable blocks. A failure in the version, page count or frame
    // call ends the set-up with none, while a failure for a single block costs only that block and
    // leaves two. The failure is armed after the installation and before ems_init, so that it hits
    // the calls made by the set-up.
    ASSERT_TRUE(emm_install(12));
    emm_fail_call(c.function, c.nth, c.status);
    EXPECT_EQ(ems_init(), c.in_use);
    EXPECT_EQ(usable_blocks(), c.blocks);
    EXPECT_EQ(reports, c.report);
    ems_release();
    // Disarmed before the page count is asked for, so that the check for lost pages cannot itself
    // be made to fail.
    emm_fail_call(0, 0, 0);
    uint16_t free_pages = 0, total = 0;
    ASSERT_EQ(emm_get_page_counts(&free_pages, &total), EMM_OK);
    EXPECT_EQ(free_pages, 12) << "a page was not given back";
  }
}

TEST_F(ExpandedMemoryTest, AFailedSwitchKeepsTheCurrentBlock) {
  ASSERT_TRUE(start(8));
  // Armed after start, so the set-up cannot use it up. It hits one call only, which is why the
  // same switch succeeds when tried again below.
  emm_fail_call(EMM_RESTORE_PAGE_MAP, 1, 0x86);
  EXPECT_FALSE(ems_select_block(1));
  EXPECT_EQ(reports, "EMS : Command = 48 ,Status = 86, Mapping context restore error\n");
  // The number must go on naming the block that is really behind the frame, or later reads and
  // writes would reach the wrong data.
  EXPECT_EQ(g_ems.current, 0);
  EXPECT_TRUE(ems_select_block(1));  // the next switch works again
  EXPECT_EQ(g_ems.current, 1);
}

}  // namespace
