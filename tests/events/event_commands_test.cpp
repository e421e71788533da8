// EVENT, EDELETE, ESHOW, BREAK, TRIGGER and SCOPE through their handlers:
// what they show, what they change, and that every malformed form reports
// its error and changes nothing.
#include <sstream>
#include <string>
#include <vector>

#include "events/eshow_format.h"
#include "events/event_program.h"
#include "tests/events/event_fixture.h"

namespace {

// Commands run as typed lines: run gives the handler's result, 1 for success, and output_of gives
// the text shown, which is compared in full.
class EventCommandTest : public EventTest {
 protected:
  // A small set of events: LOOP (a range), a break at 2000 and B at 3000.
  void define_some() {
    // Numbers follow the order of definition: LOOP is 1, the break at 2000 is 2 and B is 3. The
    // next event without a name would be __4, the name some messages in the table of malformed
    // forms quote.
    ASSERT_EQ(run("EVENT LOOP ADDRESS = 1000 10FF STATUS = IA"), 1);
    ASSERT_EQ(run("BREAK 2000"), 1);
    ASSERT_EQ(run("EVENT B ADDRESS = 3000"), 1);
    // Drops what the set-up commands printed, so a later look at screen starts empty.
    screen.clear();
  }
  // Everything a failed command must leave alone.
  std::string state() {
    // The listing shows the events and their uses, but not what the channels hold; the parts added
    // below cover that.
    std::string listing = output_of("ESHOW");
    // The reference count and the number of mapped addresses of a channel show a channel that was
    // taken, freed or partly filled by a command that then failed.
    for (const ChannelRecord& r : g_channels.channel)
      listing += std::to_string(r.references) + ":" + std::to_string(r.address_map.count()) + " ";
    // The counter shows a number used up by an event that was created and removed again, which no
    // listing would reveal.
    listing += std::to_string(symbol_number_counter());
    return listing;
  }
};

TEST_F(EventCommandTest, MalformedFormsReportTheirErrorAndChangeNothing) {
  define_some();
  // Some rows fail late. EVENT LOOP STATUS = MW ADDRESS = 12XG has a good first field that must
  // not be applied. EDELETE B LOOP is backwards because B stands at 3000 and LOOP at 1000: names
  // are ordered by their addresses. BREAK /RANGE 0FFF0 10010 crosses a 64 KB page, and BREAK 2000
  // meets the break already mapped there; both name __4, the event made for the command, which
  // must be gone afterwards.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"EVENT = 1", "EMU : Syntax error - Re-enter command.\n"},
      {"EVENT X ADDRESS", "EMU : Syntax error - Re-enter command.\n"},
      {"EVENT X ADDRESS =", "EMU : Syntax error - Re-enter command.\n"},
      {"EVENT X ADDRESS 1000 2000", "EMU : Syntax error - Re-enter command.\n"},
      {"EVENT X FOO = 1", "EMU : Syntax error - Re-enter command.\n"},
      {"EVENT X STATUS = MW MR", "EMU : Syntax error - Re-enter command.\n"},
      {"EVENT X STATUS = MW ADDRESS", "EMU : Syntax error - Re-enter command.\n"},
      {"EVENT X STATUS = MQ", "EMU : No such parameter \"MQ\" - Check syntax.\n"},
      {"EVENT X ADDRESS = 12XG", "EMU : No such parameter \"12XG\" - Check syntax.\n"},
      {"EVENT X ADDRESS = 2000 1000",
       "EMU : Parameter error. \"2000\" is greater than \"1000\" - Swap or revise.\n"},
      {"EVENT X ADDRESS = NOSYM", "EMU : I can't find the symbol \"NOSYM\" - Check spelling.\n"},
      {"EVENT X DATA = 5 3", "EMU : Parameter error. \"5\" is greater than \"3\" - Swap or revise.\n"},
      {"EVENT X COUNT = 0", "EMU : No such parameter \"0\" - Check syntax.\n"},
      {"EVENT X* STATUS = MW", "EMU : You cannot use a wild card with this command - Be specific.\n"},
      {"EVENT 1X STATUS = MW", "EMU : Illegal character used in symbol name - Restate.\n"},
      {"EVENT LOOP STATUS = MW ADDRESS = 12XG", "EMU : No such parameter \"12XG\" - Check syntax.\n"},
      {"EVENT 1X", "EMU : No such parameter \"1X\" - Check syntax.\n"},
      {"EDELETE", "EMU : Syntax error - Re-enter command.\n"},
      {"EDELETE A B C", "EMU : Syntax error - Re-enter command.\n"},
      {"EDELETE NOSUCH", "EMU : Event is not defined - Use EVENT command first.\n"},
      {"EDELETE 5000", "EMU : Event is not defined - Use EVENT command first.\n"},
      {"EDELETE L* +2", "EMU : You cannot use a wild card with this command - Be specific.\n"},
      {"EDELETE L* B", "EMU : You cannot use a wild card with this command - Be specific.\n"},
      {"EDELETE 3000 1000", "EMU : Parameter error. \"3000\" is greater than \"1000\" - Swap or revise.\n"},
      {"EDELETE B LOOP", "EMU : Parameter error. \"B\" is greater than \"LOOP\" - Swap or revise.\n"},
      {"EDELETE 5000 6000", "EMU : Event is not defined - Use EVENT command first.\n"},
      {"EDELETE LOOP +0", "EMU : No such parameter \"+0\" - Check syntax.\n"},
      {"ESHOW /X", "EMU : Qualifier \"X\" is incorrect - Check syntax.\n"},
      {"ESHOW A B C", "EMU : Syntax error - Re-enter command.\n"},
      {"ESHOW L* 2000", "EMU : You cannot use a wild card with this command - Be specific.\n"},
      {"ESHOW 3000 1000", "EMU : Parameter error. \"3000\" is greater than \"1000\" - Swap or revise.\n"},
      {"BREAK /MULTI", "EMU : Syntax error - Re-enter command.\n"},
      {"BREAK /RANGE", "EMU : Syntax error - Re-enter command.\n"},
      {"BREAK /X 1000", "EMU : Qualifier \"X\" is incorrect - Check syntax.\n"},
      {"BREAK LOOP = MAYBE", "EMU : No such parameter \"MAYBE\" - Check syntax.\n"},
      {"BREAK LOOP =", "EMU : Syntax error - Re-enter command.\n"},
      {"BREAK LOOP = ON X", "EMU : Syntax error - Re-enter command.\n"},
      {"BREAK 4000 MW 5 X", "EMU : Syntax error - Re-enter command.\n"},
      {"BREAK 4000 = ON X", "EMU : Syntax error - Re-enter command.\n"},
      {"BREAK 4000 = 5", "EMU : No such parameter \"5\" - Check syntax.\n"},
      {"BREAK 4000 MW 0", "EMU : No such parameter \"0\" - Check syntax.\n"},
      {"BREAK 5000 = OFF", "EMU : Event is not defined - Use EVENT command first.\n"},
      {"BREAK NOSYM", "EMU : I can't find the symbol \"NOSYM\" - Check spelling.\n"},
      {"BREAK /RANGE 5000 4000",
       "EMU : Parameter error. \"5000\" is greater than \"4000\" - Swap or revise.\n"},
      {"BREAK /RANGE 5000 6000 = OFF", "EMU : Event is not defined - Use EVENT command first.\n"},
      {"BREAK /RANGE 0FFF0 10010", "EMU : Out of event address range \"__4\".\n"},
      {"BREAK /MULTI L* 4000", "EMU : You cannot use a wild card with this command - Be specific.\n"},
      {"BREAK /MULTI 3000 1000",
       "EMU : Parameter error. \"3000\" is greater than \"1000\" - Swap or revise.\n"},
      {"BREAK /MULTI 1000 3000 ON", "EMU : Syntax error - Re-enter command.\n"},
      {"BREAK /MULTI 1000 3000 X ON", "EMU : Syntax error - Re-enter command.\n"},
      {"BREAK /MULTI 8000 9000", "EMU : Event is not defined - Use EVENT command first.\n"},
      {"BREAK /MULTI /RANGE 1000 2000", "EMU : Syntax error - Re-enter command.\n"},
      {"BREAK 2000", "EMU : Event or symbol \"__4\" references a duplicate address.\n"},
      {"TRIGGER NOSUCH", "EMU : I can't find the symbol \"NOSUCH\" - Check spelling.\n"},
      {"TRIGGER LOOP = X", "EMU : No such parameter \"X\" - Check syntax.\n"},
      {"TRIGGER LOOP ON", "EMU : Syntax error - Re-enter command.\n"},
      {"SCOPE 1 2", "EMU : Syntax error - Re-enter command.\n"},
      {"SCOPE NOSYM", "EMU : I can't find the symbol \"NOSYM\" - Check spelling.\n"},
      {"SCOPE 0", "EMU : No such parameter \"0\" - Check syntax.\n"},
  };
  // Taken once for the whole table, so the rows must leave no trace for the ones after them
  // either.
  const std::string before = state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The comparison is with the complete output, so a second message or a stray listing line
    // fails too.
    EXPECT_EQ(output_of(c.line), c.message);
    EXPECT_EQ(state(), before);
  }
}

TEST_F(EventCommandTest, EventChangesOnlyTheGivenFieldsAndKeepsNumberAndUses) {
  define_some();
  ASSERT_EQ(run("BREAK LOOP"), 1);
  // Changes an event that is already programmed, so its channel has to be given up and taken again
  // with the new qualifiers.
  ASSERT_EQ(run("EVENT LOOP COUNT = 5 STATUS = MW"), 1);
  // A range takes two lines in the listing, the end address standing below the start. The asterisk
  // under B shows that the break survived the change.
  EXPECT_EQ(output_of("ESHOW LOOP"),
            std::string(" No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n") +
                "&1    $$       LOOP            -- 001000  MW ---- ---- 0005  --  -- * - - - -\n" +
                "                                  0010FF               0000 \n");
  SymbolEntry* loop = event("LOOP");
  ASSERT_NE(loop, nullptr);
  // The sum over the four slots finds the break without fixing which channel holds it.
  EXPECT_EQ(loop->channel_uses[0] + loop->channel_uses[1] + loop->channel_uses[2] + loop->channel_uses[3],
            CHANNEL_BREAK);
  // The address moves the entry in address order; the number stays.
  const uint16_t next = symbol_number_counter();
  // One address replaces both ends of the old range 1000 to 10FF, so the listing below shows no
  // end address any more.
  ASSERT_EQ(run("EVENT LOOP ADDRESS = 4000"), 1);
  EXPECT_EQ(symbol_number_counter(), next) << "moving an event uses up no number";
  // After a start address, +2 is a number of events here, not a length: two events from 3000 on,
  // in address order.
  EXPECT_EQ(output_of("ESHOW 3000 +2"),
            std::string(" No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n") +
                "&3    $$       B               -- 003000  -- ---- ---- ----  --  -- - - - - -\n" +
                "&1    $$       LOOP            -- 004000  MW ---- ---- 0005  --  -- * - - - -\n" +
                "                                                       0000 \n");
}

TEST_F(EventCommandTest, AnonymousEventsAndSpacePrefixes) {
  // The SP: prefix sets the function code along with the address. With no name given, the event is
  // called __ followed by its number.
  ASSERT_EQ(run("EVENT ADDRESS = SP:12X4 STATUS = MR SIZE = WORD DATA = 10 20"), 1);
  // No address is given, so the event keeps the default of any address and is listed as XXXXXX.
  ASSERT_EQ(run("EVENT STATUS = IA"), 1);
  // The listing goes by address and not by number, so __2 comes before __1. The upper data bound
  // 0020 stands on a line of its own below the lower one.
  EXPECT_EQ(output_of("ESHOW"),
            std::string(" No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n") +
                "&2    $$       __2             -- XXXXXX  IA ---- ---- ----  --  -- - - - - -\n" +
                "&1    $$       __1             SP 0012X4  MR WORD 0010 ----  --  -- - - - - -\n" +
                "                                                  0020      \n");
}

TEST_F(EventCommandTest, EdeleteForms) {
  // B and C can both stand at 2000 because a duplicate address is refused when a channel is taken,
  // and these events have no use yet.
  for (const char* line : {"EVENT A ADDRESS = 1000", "EVENT B ADDRESS = 2000", "EVENT C ADDRESS = 2000",
                           "EVENT D ADDRESS = 3000", "EVENT E ADDRESS = 4000", "EVENT F ADDRESS = 5000"})
    ASSERT_EQ(run(line), 1);
  // Walks the table in its own order. next_symbol takes no argument, so the position is kept
  // outside the lambda and the loop must not start another walk.
  auto names = [this] {
    std::string all;
    for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) all += std::string(e->name) + " ";
    return all;
  };
  EXPECT_EQ(run("EDELETE 2000"), 1) << "no name: the events at that address";
  EXPECT_EQ(names(), "A D E F ");
  // D and the event after it in address order go, which is E; F at 5000 stays.
  EXPECT_EQ(run("EDELETE D +2"), 1);
  EXPECT_EQ(names(), "A F ");
  EXPECT_EQ(run("EVENT G ADDRESS = 6000"), 1);
  // Both bounds are included: A at 1000 and F at 5000 go, G at 6000 stays.
  EXPECT_EQ(run("EDELETE 0 5000"), 1);
  EXPECT_EQ(names(), "G ");
  // Six events were defined before G, and their numbers are not used again while the table still
  // holds an event.
  EXPECT_EQ(event("G")->number, 7);
  EXPECT_EQ(run("EDELETE G"), 1);
  EXPECT_EQ(symbol_count(), 0u);
  EXPECT_EQ(run("EVENT H ADDRESS = 1000"), 1);
  EXPECT_EQ(event("H")->number, 1) << "an empty table numbers from 1 again";
}

TEST_F(EventCommandTest, EdeleteAllClearsProgramSymbolsAndChannels) {
  // Program symbols live in the same table as events, so a break can be set on one by name.
  ASSERT_EQ(enter_loaded_symbol("main.start", 0x400), 1);
  ASSERT_EQ(run("BREAK main.start"), 1);
  // The sequence step takes a channel without any break or trigger, which makes two together with
  // the break on main.start.
  ASSERT_EQ(run("EVENT X ADDRESS = 4000 SEQUENTIAL = #1"), 1);
  EXPECT_EQ(channels_used(), 2);
  // The wild card stands in both the module and the symbol part, so main.start is deleted as well
  // as X in module $$.
  EXPECT_EQ(run("EDELETE *.*"), 1);
  EXPECT_EQ(symbol_count(), 0u);
  EXPECT_FALSE(any_channel_in_use());
  // Defining a break again shows that the channels are usable and that numbering restarted at 1.
  ASSERT_EQ(run("BREAK 1000"), 1);
  EXPECT_EQ(output_of("BREAK"),
            std::string(" No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n") +
                "&1    $$       __1             -- 001000  -- ---- ---- ----  --  -- * - - - -\n");
}

TEST_F(EventCommandTest, EshowQualifiersAndHeaderEvery22Events) {
  // The sum is decimal but its digits are read as hex: i = 2 gives 1008 and i = 4 gives 1016, not
  // 1010. The addresses still rise with i, so the events are listed in the order of their numbers.
  for (int i = 0; i < 23; ++i) ASSERT_EQ(run("EVENT ADDRESS = " + std::to_string(1000 + 4 * i)), 1);
  ASSERT_EQ(run("TRIGGER __3"), 1);
  ASSERT_EQ(run("EVENT __5 SEQUENTIAL = $1"), 1);
  const std::string all = output_of("ESHOW");
  size_t headers = 0;
  // Searching on from at + 1 steps past the header just found; otherwise the loop would find the
  // same one for ever.
  for (size_t at = all.find(" No."); at != std::string::npos; at = all.find(" No.", at + 1)) ++headers;
  EXPECT_EQ(headers, 2u);
  // Starting at 1 skips the first header at position 0. The second must begin exactly one header
  // length before &23, so nothing can stand between it and that event.
  EXPECT_EQ(all.find(" No.", 1), all.find("&23") - std::string(eshow_header()).size())
      << "the second header stands before the 23rd event";
  // Qualifiers add up: __3 has only the trigger and __5 only the sequence step, yet both are
  // listed.
  EXPECT_EQ(output_of("ESHOW /T /SEQ"),
            std::string(" No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n") +
                "&3    $$       __3             -- 001008  -- ---- ---- ----  --  -- - - - - *\n" +
                "&5    $$       __5             -- 001016  -- ---- ---- ----  --  $1 - - - - -\n");
  EXPECT_EQ(output_of("ESHOW /BREAK"), "") << "nothing found lists nothing";
  EXPECT_EQ(output_of("ESHOW NOSUCH"), "");
  // Without arguments TRIGGER lists; /T above is the short form of the same qualifier.
  EXPECT_EQ(output_of("TRIGGER"), output_of("ESHOW /TRIGGER"));
}

TEST_F(EventCommandTest, BreakFormsOnNamesAddressesAndRanges) {
  ASSERT_EQ(enter_loaded_symbol("main.loop", 0x1000), 1);
  EXPECT_EQ(run("BREAK main.loop"), 1) << "a program symbol is an event too";
  EXPECT_EQ(event("main.loop")->break_use, 1);
  EXPECT_EQ(run("BREAK main.loop = OFF"), 1);
  EXPECT_EQ(event("main.loop")->break_use, 0);
  // The space prefix, the status and the pass count all come from the one line, and an event is
  // created for the address.
  EXPECT_EQ(run("BREAK SD:2000 MW 3"), 1);
  SymbolEntry* anonymous = find_symbol_at(0x2000);
  ASSERT_NE(anonymous, nullptr);
  // main.loop took number 1, so the new event is number 2.
  EXPECT_STREQ(anonymous->name, "__2");
  EXPECT_EQ(anonymous->function_code, SPACE_SD);
  EXPECT_EQ(anonymous->status, 5);
  EXPECT_EQ(anonymous->pass_count, 3);
  // OFF clears the use but keeps the event, as the lookup after it shows.
  EXPECT_EQ(run("BREAK 2000 = OFF"), 1);
  EXPECT_EQ(find_symbol_at(0x2000)->break_use, 0);
  // With /RANGE, +100 is a length in hex: 3000 + 100 - 1 gives the end 30FF.
  EXPECT_EQ(run("BREAK /RANGE 3000 +100 MR"), 1);
  SymbolEntry* range = find_symbol_at(0x3000);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->end_address, 0x30FFu);
  // An event is cleared only when both ends agree. Here the start matches and the end 3100 does
  // not, so the command succeeds without touching it; with no event at the start it would fail
  // instead.
  EXPECT_EQ(run("BREAK /RANGE 3000 3100 = OFF"), 1) << "another end: nothing cleared";
  EXPECT_EQ(find_symbol_at(0x3000)->break_use, 1);
  EXPECT_EQ(run("BREAK /RANGE 3000 30FF = OFF"), 1);
  EXPECT_EQ(find_symbol_at(0x3000)->break_use, 0);
  // Sets a break on the events that already lie from 1000 to 3000, bounds included: main.loop, __2
  // and the range at 3000.
  EXPECT_EQ(run("BREAK /MULTI 1000 3000"), 1);
  const std::string breaks = output_of("BREAK");
  size_t listed = 0;
  // The header comes first, so an event line always follows a newline, and counting newline plus &
  // counts events but not their second lines.
  for (size_t at = breaks.find("\n&"); at != std::string::npos; at = breaks.find("\n&", at + 1)) ++listed;
  EXPECT_EQ(listed, 3u) << breaks;
  EXPECT_EQ(run("BREAK /MULTI 1000 2000 = OFF"), 1);
  EXPECT_EQ(event("main.loop")->break_use, 0);
}

TEST_F(EventCommandTest, AFifthBreakConditionLeavesNoAnonymousEvent) {
  // Four different pages cannot share, so these breaks use up the four channels.
  for (const char* line : {"BREAK 10000", "BREAK 20000", "BREAK 30000", "BREAK 40000"})
    ASSERT_EQ(run(line), 1);
  const uint16_t next = symbol_number_counter();
  EXPECT_EQ(output_of("BREAK 50000"),
            "EMU : Reached maximum definitions on this event - Redefine that event point.\n");
  // The event for the address is dropped again when its channel is refused, otherwise each failed
  // BREAK would leave an entry without a use.
  EXPECT_EQ(find_symbol_at(0x50000), nullptr);
  EXPECT_EQ(symbol_number_counter(), next) << "the number is given back";
  EXPECT_EQ(symbol_count(), 4u);
}

TEST_F(EventCommandTest, TriggerSetsAndClears) {
  ASSERT_EQ(run("EVENT T ADDRESS = 1000"), 1);
  EXPECT_EQ(run("TRIGGER T"), 1);
  EXPECT_EQ(event("T")->trigger, 1);
  // Nothing else is in use, so the trigger gets the first channel.
  EXPECT_EQ(g_channels.channel[0].use, CHANNEL_TRIGGER);
  EXPECT_EQ(run("TRIGGER T = OFF"), 1);
  EXPECT_EQ(event("T")->trigger, 0);
  EXPECT_FALSE(any_channel_in_use());
}

TEST_F(EventCommandTest, ScopeNeedsARunningProgram) {
  // This message comes without the EMU prefix that the other errors carry.
  EXPECT_EQ(output_of("SCOPE"), "** You must begin emulation first\n");
  // The branch at 3002 goes back to 3000, so the program has just two instruction addresses to be
  // seen at.
  put_words(0x3000, {0x4E71, 0x60FC});  // nop / bra.s 3000
  ASSERT_EQ(enter_loaded_symbol("main.spin", 0x3000), 1);
  ASSERT_EQ(enter_loaded_symbol("main.back", 0x3002), 1);
  set_reg(REG_PC, 0x3000);
  set_reg(REG_SSP, 0x8000);
  ASSERT_EQ(run("GO"), 1);
  std::istringstream lines(output_of("SCOPE 3"));
  int count = 0;
  // Which of the two addresses a line shows depends on the moment it is taken, so either is
  // accepted and just the number of lines is fixed.
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_TRUE(line == "SP:003000 main.spin" || line == "SP:003002 main.back") << line;
  EXPECT_EQ(count, 3);
}

TEST_F(EventCommandTest, ScopeEndsWhenTheProgramStops) {
  // 3000: nop x 2 then the break target; SCOPE $ ends with the stop.
  put_words(0x3000, {0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x60F8});
  // The branch at 3008 jumps back to 3002, so it is met once per turn. The count of 2000 keeps the
  // program running long enough for SCOPE to show something.
  ASSERT_EQ(run("EVENT W ADDRESS = 3008 COUNT = 2000"), 1);
  ASSERT_EQ(run("BREAK W"), 1);
  set_reg(REG_PC, 0x3000);
  set_reg(REG_SSP, 0x8000);
  ASSERT_EQ(run("GO"), 1);
  // With $ there is no number of lines to reach, so the command returns because the break stops
  // the program.
  const std::string lines = output_of("SCOPE $");
  EXPECT_FALSE(is_running());
  EXPECT_GT(lines.size(), 0u);
}

TEST_F(EventCommandTest, DialogueAsksEveryFieldAndFollowsTheMarks) {
  // A comma at the end asks the same field again, so 2000 replaces the range just entered. The ^
  // at Status goes back to Address, where the empty answer keeps 2000, and Status is then asked a
  // second time. The later empty answer leaves the count unset.
  event_answers = {"NEW", "SP", "1000 10FF,", "2000", "^", "", "MW", "BYTE", "41 5A", "", "HI", "$3"};
  EXPECT_EQ(run("EVENT"), 1);
  // Cuts the screen at the second Status prompt, the one answered with MW; the part before it
  // holds the repeated and the backward step.
  EXPECT_EQ(screen.substr(0, screen.find("Status      : --            = MW")),
            "Symbol      :               = NEW\n"
            "Faddress    : --            = SP\n"
            "Address     : XXXXXX        = 1000 10FF,\n"
            "Address     : 001000,0010FF = 2000\n"
            "Status      : --            = ^\n"
            "Address     : 002000        = \n");
  // The replaced range has left no end address, and with size BYTE the data bounds show two digits
  // each.
  EXPECT_EQ(output_of("ESHOW NEW"),
            std::string(" No.   Module   Symbol         FA Address St Size Data Count EX SEQ B C H P T\n") +
                "&1    $$       NEW             SP 002000  MW BYTE   41 ----  HI  $3 - - - - -\n" +
                "                                                    5A      \n");
}

TEST_F(EventCommandTest, DialogueOnANamedEventRefusesBadAnswersAndEndsOnDot) {
  ASSERT_EQ(run("EVENT N ADDRESS = 1000"), 1);
  // Gives the event a channel before the dialogue, so that the move to 3000 has something to
  // reprogram.
  ASSERT_EQ(run("BREAK N"), 1);
  // XY and 1 2 3 are refused, and the same field is then asked again with its old value. The dot
  // accepts 3000 and ends the dialogue, leaving the remaining fields as they are.
  event_answers = {
      "XY",
      "UD",
      "1 2 3",
      "3000.",
  };
  EXPECT_EQ(run("EVENT N"), 1);
  // The name came with the command, so the Symbol line is shown but takes no answer from the list.
  EXPECT_EQ(screen,
            "Symbol      : N\n"
            "Faddress    : --            = XY\n"
            "EMU : No such parameter \"XY\" - Check syntax.\n"
            "Faddress    : --            = UD\n"
            "Address     : 001000        = 1 2 3\n"
            "EMU : Syntax error - Re-enter command.\n"
            "Address     : 001000        = 3000.\n");
  SymbolEntry* n = event("N");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->start_address, 0x3000u);
  EXPECT_EQ(n->function_code, SPACE_UD);
  EXPECT_EQ(n->number, 1);
  EXPECT_EQ(n->break_use, 1) << "its uses stay and are programmed again";
  // The new address must be in the map and the old one out of it, or the break would still stop at
  // 1000.
  EXPECT_TRUE(g_channels.channel[0].address_map.test(0x3000));
  EXPECT_FALSE(g_channels.channel[0].address_map.test(0x1000));
}

TEST_F(EventCommandTest, DialogueThatRunsOutOfInputChangesNothing) {
  // The answers end after the second field. The command still returns 1, but nothing may be
  // entered from a dialogue that was not finished.
  event_answers = {"LATE", "SP"};
  EXPECT_EQ(run("EVENT"), 1);
  EXPECT_EQ(symbol_count(), 0u);
  // The comma asks for the symbol again and there is no answer left, so even the name given is not
  // entered.
  event_answers = {"OTHER,"};
  EXPECT_EQ(run("EVENT"), 1);
  EXPECT_EQ(symbol_count(), 0u);
}

TEST_F(EventCommandTest, BreakOnAWriteStopsWithTheEventsName) {
  // 3000: lea $4000.w,a0 / move.w #$1234,(a0) / move.w #$5678,(a0) / bra.s 3004
  put_words(0x3000, {0x41F8, 0x4000, 0x30BC, 0x1234, 0x30BC, 0x5678, 0x60F6});
  // The program writes 1234 and then 5678 to the same address; the data condition has to let the
  // first write pass.
  ASSERT_EQ(run("EVENT W ADDRESS = 4000 STATUS = MW DATA = 5678"), 1);
  ASSERT_EQ(run("BREAK W"), 1);
  set_reg(REG_PC, 0x3000);
  set_reg(REG_SSP, 0x8000);
  ASSERT_EQ(run("GO"), 1);
  const std::string report = wait_for_break();
  // The write of 5678 is the instruction at 3008, four bytes long, so the program stands at 300C,
  // the branch. Stopping on the first write would show 3008.
  EXPECT_NE(report.find("SP:00300C"), std::string::npos) << "stopped after the write of 5678:\n" << report;
  EXPECT_NE(report.find("<Event \"$$.W\" Break>"), std::string::npos) << report;
}

TEST_F(EventCommandTest, SecondStepOfASequenceWaitsForTheFirst) {
  // 3000: move.w d0,$4000.w / addq.w #1,d0 / cmpi.w #3,d0 / bne.s 3000 /
  //       move.w d0,$4100.w / bra.s 3000
  put_words(0x3000, {0x31C0, 0x4000, 0x5240, 0x0C40, 0x0003, 0x66F4, 0x31C0, 0x4100, 0x60EE});
  ASSERT_EQ(run("EVENT FIRST ADDRESS = 4100 STATUS = MW SEQUENTIAL = #1"), 1);
  ASSERT_EQ(run("EVENT SECOND ADDRESS = 4000 STATUS = MW SEQUENTIAL = #2"), 1);
  // The break is on the second step alone; FIRST takes its channel through its sequence step.
  ASSERT_EQ(run("BREAK SECOND"), 1);
  // The loop runs on d0: it writes 0, 1 and 2 to 4000, then reaches 3 and falls through to the
  // write to 4100. That arms the second step, and the next write to 4000 stops with d0 still 3.
  set_reg(REG_D0, 0);
  set_reg(REG_PC, 0x3000);
  set_reg(REG_SSP, 0x8000);
  ASSERT_EQ(run("GO"), 1);
  const std::string report = wait_for_break();
  EXPECT_NE(report.find("<Event \"$$.SECOND\" Break>"), std::string::npos) << report;
  EXPECT_EQ(reg(REG_D0), 3u) << "the three writes before FIRST's did not stop it";
}

TEST_F(EventCommandTest, GoWithBreakAddressesNamesThemAndDeletesThemAfterwards) {
  // 3000: nop / nop / bra.s 3000 (the branch fetches 3000 again)
  put_words(0x3000, {0x4E71, 0x4E71, 0x60FA});
  // Keeps the table from becoming empty, where numbering would restart at 1 anyway and the last
  // check would prove nothing.
  ASSERT_EQ(run("EVENT KEEP ADDRESS = 9000"), 1);
  set_reg(REG_SSP, 0x8000);
  // No PC is set here: the first address is where the program starts, and the other two become
  // temporary breaks, which is why the count is 2. The branch at 3004 then leads straight to the
  // break at 3000.
  ASSERT_EQ(run("GO SP:3004 SP:3000 SP:7000"), 1);
  EXPECT_EQ(temp_break_count(), 2);
  // While the program runs, the temporary breaks are ordinary entries of the table, named by their
  // address.
  EXPECT_NE(output_of("ESHOW").find("SP:003000"), std::string::npos);
  const std::string report = wait_for_break();
  EXPECT_NE(report.find("$$.SP:003000"), std::string::npos) << report;
  EXPECT_EQ(temp_break_count(), 0);
  // Both temporary events must go, the one at 7000 too although it was never reached.
  EXPECT_EQ(symbol_count(), 1u) << output_of("ESHOW");
  EXPECT_FALSE(any_channel_in_use());
  ASSERT_EQ(run("EVENT NEXT ADDRESS = 9004"), 1);
  // KEEP has number 1, so 2 is the first number free once the two temporary ones are returned.
  EXPECT_EQ(event("NEXT")->number, 2) << "the temporary events gave their numbers back";
}

}  // namespace
