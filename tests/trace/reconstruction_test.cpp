// HISTORY /DISASSEMBLE on hand-made frame sequences: how bus cycles become
// instructions. The frames of each case are listed oldest first; the last
// one is point 1.
#include <vector>

#include "tests/trace/trace_fixture.h"

namespace {

// Without symbols the lines are short enough to be written out in the tables below; the one test
// that needs the column switches it back on.
class ReconstructionTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    set_symbol_display(false);  // no symbol column: shorter lines
  }
};

const char* const HEADER = "Point E FA  Addr  Data St   Opcode  Operand\n";

// One bus recording and its listing. Points count back from the newest frame, so the first of five
// frames is point 5, and a number missing from `expected` is a frame that was merged into an
// instruction or left out.
struct Case {
  const char* what;
  std::vector<FakeFrame> frames;
  const char* expected;  // after the header
};

// Shows which fetched words count as executed. In the first case 0x6004 at 0x1002 branches to
// 0x1002 + 2 + 4 = 0x1008; the next fetch after the prefetched word at 0x1004 goes there, so point
// 3 disappears. In the second, 0x6704 could go to 0x1006, but the fetches continue at 0x1002 and
// 0x1004, so both words are listed.
TEST_F(ReconstructionTest, BusCyclesBecomeInstructions) {
  // Opcode 0x3039 needs two extension words, and its line is printed only once they are collected.
  // A data cycle in between therefore comes out first, point 4 before point 5. If collection is
  // cut short by a pause or the end of the recording, the opcode is shown with ****; if an
  // interrupt acknowledge cuts it, the instruction is dropped and only the cycles remain. A pause
  // line follows the frame that carries the mark. Of a word fetched twice, the later point is
  // shown.
  const Case cases[] = {
      {"a taken branch: the word prefetched behind it is left out, the target is listed",
       {fetch(0x1000, 0x4E71), fetch(0x1002, 0x6004), fetch(0x1004, 0x4E71), fetch(0x1008, 0x4E71),
        fetch(0x100A, 0x4E71)},
       " 0005   SP 001000           NOP\n"
       " 0004   SP 001002           BRA.S   $001008\n"
       " 0002   SP 001008           NOP\n"
       " 0001   SP 00100A           NOP\n"},
      {"a branch not taken: the fetches go on behind it, so the next word ran",
       {fetch(0x1000, 0x6704), fetch(0x1002, 0x4E71), fetch(0x1004, 0x4E71)},
       " 0003   SP 001000           BEQ.S   $001006\n"
       " 0002   SP 001002           NOP\n"
       " 0001   SP 001004           NOP\n"},
      {"a return: the data cycles before the next fetch are listed, the prefetch is not",
       {fetch(0x1000, 0x4E75), fetch(0x1002, 0x4E71), data_read(0x7FFF0, 0x0000), data_read(0x7FFF2, 0x3000),
        fetch(0x3000, 0x4E71), fetch(0x3002, 0x4E71)},
       " 0006   SP 001000           RTS\n"
       " 0004   SD 07FFF0 0000 MR  \n"
       " 0003   SD 07FFF2 3000 MR  \n"
       " 0002   SP 003000           NOP\n"
       " 0001   SP 003002           NOP\n"},
      {"the same word fetched twice in a row is listed once",
       {fetch(0x1000, 0x4E71), fetch(0x1000, 0x4E71), fetch(0x1002, 0x4E71)},
       " 0002   SP 001000           NOP\n"
       " 0001   SP 001002           NOP\n"},
      {"a write between the opcode fetch and the extension words comes before the instruction",
       {fetch(0x1000, 0x3039), data_write(0x3000, 0x1234), fetch(0x1002, 0x0000), fetch(0x1004, 0x2000),
        fetch(0x1006, 0x4E71)},
       " 0004   SD 003000 1234 MW  \n"
       " 0005   SP 001000           MOVE.W  $002000.L,D0\n"
       " 0001   SP 001006           NOP\n"},
      {"an instruction whose extension words were not all recorded is shown truncated",
       {fetch(0x1000, 0x4E71), fetch(0x1002, 0x3039), fetch(0x1004, 0x0000)},
       " 0003   SP 001000           NOP\n"
       " 0002   SP 001002 3039      ****\n"},
      {"an instruction cut by an interrupt acknowledge is dropped; the cycles are listed",
       {fetch(0x1000, 0x3039), fetch(0x1002, 0x0000), data_write(0x7FFFE, 0x1004), acknowledge(5),
        data_read(0x000074, 0x2000), fetch(0x2000, 0x4E71), fetch(0x2002, 0x4E71)},
       " 0005   SD 07FFFE 1004 MW  \n"
       " 0004   IA FFFFFB 001D IA  \n"
       " 0003   SD 000074 2000 MR  \n"
       " 0002   SP 002000           NOP\n"
       " 0001   SP 002002           NOP\n"},
      {"a pause on a data cycle inside an instruction shows it truncated before the cycle",
       {fetch(0x1000, 0x3039), fetch(0x1002, 0x0000), paused(data_write(0x3000, 0x0001)),
        fetch(0x1008, 0x4E71), fetch(0x100A, 0x4E71)},
       " 0005   SP 001000 3039      ****\n"
       " 0003   SD 003000 0001 MW  \n"
       " **** Pause ****\n"
       " 0002   SP 001008           NOP\n"
       " 0001   SP 00100A           NOP\n"},
      {"a pause on the opcode frame ends the instruction there",
       {paused(fetch(0x1000, 0x3039)), fetch(0x1008, 0x4E71), fetch(0x100A, 0x4E71)},
       " 0003   SP 001000 3039      ****\n"
       " **** Pause ****\n"
       " 0002   SP 001008           NOP\n"
       " 0001   SP 00100A           NOP\n"},
      {"a pause on an extension word ends the collection after it",
       {fetch(0x1000, 0x3039), paused(fetch(0x1002, 0x0000)), fetch(0x1004, 0x2000), fetch(0x1006, 0x4E71)},
       " 0004   SP 001000 3039      ****\n"
       " **** Pause ****\n"
       " 0002   SP 001004           MOVE.L  D0,D0\n"
       " 0001   SP 001006           NOP\n"},
      {"after a change of flow a pause hides the next fetch, so the prefetch is left out",
       {fetch(0x1000, 0x6004), paused(fetch(0x1002, 0x4E71)), fetch(0x1004, 0x4E71)},
       " 0003   SP 001000           BRA.S   $001006\n"
       " 0001   SP 001004           NOP\n"},
      {"the word behind a flow change at the end of the buffer is left out",
       {fetch(0x1000, 0x6004), fetch(0x1002, 0x4E71)},
       " 0002   SP 001000           BRA.S   $001006\n"},
      {"the word behind a flow change ran only if the next fetch is in the same space",
       {fetch(0x1000, 0x4E73), fetch(0x1002, 0x4E71), FakeFrame{0x0A, 0x1004, 0x4E71, 0x0F}},
       " 0003   SP 001000           RTE\n"
       " 0001   UP 001004           NOP\n"},
      {"the marks of all the instruction's frames are merged",
       {marked(fetch(0x1000, 0x3039), 0x4F), marked(fetch(0x1002, 0x0000), 0x1F), fetch(0x1004, 0x2000),
        marked(fetch(0x1006, 0x4E71), 0x0E)},
       " 0004 ? SP 001000           MOVE.W  $002000.L,D0\n"
       " 0001 * SP 001006           NOP\n"},
      {"a word that is no instruction takes one word and shows ****",
       {fetch(0x1000, 0x4AFC), fetch(0x1002, 0x4E71)},
       " 0002   SP 001000           ****\n"
       " 0001   SP 001002           NOP\n"},
  };
  for (const Case& c : cases) {
    // Adds the description to a failure message, as all the cases share the same check.
    SCOPED_TRACE(c.what);
    // `SetUp` runs once for the whole table, and `record` overwrites only as many slots as it has
    // frames, so each case starts from a fresh trace memory. The symbol display setting has to
    // survive this call, since HEADER has no symbol column.
    install_fake_trace();
    fake_trace.record(c.frames);
    // One side must be a std::string, because two character pointers cannot be added.
    EXPECT_EQ(history("/DISASSEMBLE"), std::string(HEADER) + c.expected);
  }
}

TEST_F(ReconstructionTest, TheListingStartsAtTheFirstFrameThatPassesTheFilterAndThenListsEverything) {
  // Oldest first, these are points 5 to 1: fetches at the odd points, writes at the even ones.
  fake_trace.record({fetch(0x1000, 0x4E71), data_write(0x3000, 1), fetch(0x1002, 0x4E71),
                     data_write(0x3002, 2), fetch(0x1004, 0x4E71)});
  // The filter only finds the starting place. Point 3 is the first frame at 0x1002; points 2 and 1
  // follow although their addresses do not match.
  EXPECT_EQ(history("/DISASSEMBLE 5 1 ADDRESS = 1002"), std::string(HEADER) +
                                                            " 0003   SP 001002           NOP\n"
                                                            " 0002   SD 003002 0002 MW  \n"
                                                            " 0001   SP 001004           NOP\n");
  // With no matching frame the listing never starts, and the header stands alone.
  EXPECT_EQ(history("/DISASSEMBLE 5 1 ADDRESS = 5000"), HEADER);
  // Both ends of the range are included, and the older point is given first.
  EXPECT_EQ(history("/DISASSEMBLE 5 3"), std::string(HEADER) +
                                             " 0005   SP 001000           NOP\n"
                                             " 0004   SD 003000 0001 MW  \n"
                                             " 0003   SP 001002           NOP\n");
}

TEST_F(ReconstructionTest, TheSymbolColumnNamesTheAddressOfEveryLine) {
  // Undoes the setting made in `SetUp`, which changes the header as well as the lines.
  set_symbol_display(true);
  SymbolEntry s = program_symbol_template(0x1000);
  // Only the part behind the dot appears in the column, here "start".
  insert_symbol(s, "prog.start");
  s = program_symbol_template(0x3000);
  insert_symbol(s, "prog.counter");
  // The acknowledge at level 2 gives address 0xFFFFF5 and data 0x001A. No symbol lies there, so
  // its column is filled with blanks.
  fake_trace.record({fetch(0x1000, 0x4E71), data_write(0x3000, 1), acknowledge(2)});
  EXPECT_EQ(history("/DISASSEMBLE"),
            "Point E FA  Addr  Data St                   Opcode  Operand\n"
            " 0003   SP 001000          start            NOP\n"
            " 0002   SD 003000 0001 MW  counter         \n"
            " 0001   IA FFFFF5 001A IA                  \n");
}

TEST_F(ReconstructionTest, AByteCycleShowsItsByte) {
  // The odd write is stored at the even address 0x3000 with the lower strobe, so the listing has
  // to work 003001 out from the status. The even write is stored as 0xA500, and its upper byte
  // must appear in the same two columns as the 5A above it.
  fake_trace.record({fetch(0x1000, 0x4E71), byte_write(0x3001, 0x5A), byte_write(0x3002, 0xA5)});
  EXPECT_EQ(history("/DISASSEMBLE"), std::string(HEADER) +
                                         " 0003   SP 001000           NOP\n"
                                         " 0002   SD 003001   5A MW  \n"
                                         " 0001   SD 003002   A5 MW  \n");
}

}  // namespace
