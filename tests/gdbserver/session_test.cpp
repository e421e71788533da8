// The session on the simulated board: the acknowledgements and refusals,
// the register layout, memory, run control with its stop replies, the
// breakpoints in the stub table, the event hook, monitor and the end.
#include <gtest/gtest.h>

#include <string>

#include "commands/control/stub_table.h"
#include "gdbserver/gdb_breaks.h"
#include "gdbserver/gdb_registers.h"
#include "gdbserver/gdb_run.h"
#include "gdbserver/packets.h"
#include "shell/errors.h"
#include "target/board.h"
#include "target/run_engine.h"
#include "target/target_access.h"
#include "tests/gdbserver/gdb_fixture.h"

namespace {

// For tests that use feed(), which takes raw bytes; ask() and reply() do the framing themselves.
std::string framed(const std::string& payload) {
  std::string out;
  packet_frame(payload, out);
  return out;
}

// Eight digits with the leading zeros kept, the form in which register values appear in the
// replies: 0x1002 becomes "00001002".
std::string hex32(uint32_t v) {
  std::string s;
  hex_append_u32(s, v);
  return s;
}

// ---- Acknowledgements and refusals ----

TEST_F(GdbTest, EveryGoodPacketIsAcknowledgedAndAnUnknownOneGetsTheEmptyReply) {
  Exchange e = ask("vMustReplyEmpty");
  EXPECT_EQ(e.raw, "+$#00");
  EXPECT_EQ(reply("qNoSuchQuery:1"), "");
}

// There are two kinds of refusal. A lone "-" asks for the packet again because it did not arrive
// whole; "+" followed by E01 says it arrived but cannot be used, so sending it again would not
// help. "p12" is register 18 in hex, one past the pc at 17, and the "ab" in the binary write is
// two bytes, not one.
TEST_F(GdbTest, DamagedPacketsAreAskedForAgainAndRefusedOnesAnsweredE01) {
  const struct {
    const char* what;
    std::string bytes;
    std::string answer;
  } cases[] = {
      {"a bad checksum", "$g#00", "-"},
      {"a packet cut short by the next", "$m0,4$", "-"},
      {"an oversized packet", framed(std::string(GDB_PACKET_MAX + 1, 'm')), "+" + framed("E01")},
      {"a repeat with nothing to repeat", "$* #4a", "+" + framed("E01")},
      {"non-hex arguments", framed("m40x,2"), "+" + framed("E01")},
      {"a register number past the last", framed("p12"), "+" + framed("E01")},
      {"a memory write whose data is short", framed("M6000,4:0102"), "+" + framed("E01")},
      {"a binary write whose data is long", framed("X6000,1:ab"), "+" + framed("E01")},
      {"a breakpoint of an unknown type", framed("Z5,1000,2"), "+" + framed("E01")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(feed(c.bytes).raw, c.answer) << c.what;
    // The cut-short case ends on a "$" that has already opened the next packet, so this counts the
    // packets of the answer and leaves the acknowledgement bytes out of it.
    EXPECT_EQ(feed(framed("?")).packets.size(), 1u) << "the session reads on after " << c.what;
  }
}

// The repeat comes without a "+" in front, since no new packet arrived to be acknowledged. 7000 is
// the moveq at the start of the counting loop.
TEST_F(GdbTest, ANakSendsTheLastPacketAgain) {
  Exchange first = ask("m1000,2");
  ASSERT_EQ(first.reply(), "7000");
  EXPECT_EQ(feed("-").raw, framed("7000"));
  EXPECT_EQ(feed("+").raw, "");
}

// ---- Queries ----

TEST_F(GdbTest, SupportedFeaturesAnnounceThePacketSizeAndTheDescription) {
  std::string r = reply("qSupported:multiprocess+;swbreak+;hwbreak+");
  // The size is in hex: 4000 is 16384 bytes.
  EXPECT_NE(r.find("PacketSize=4000"), std::string::npos) << r;
  EXPECT_NE(r.find("qXfer:features:read+"), std::string::npos) << r;
  EXPECT_NE(r.find("swbreak+"), std::string::npos) << r;
  // The client's offer is remembered in gdb_run. Tests that expect "swbreak:;" in a stop reply
  // send qSupported first for this reason.
  EXPECT_TRUE(gdb_run.swbreak);
  EXPECT_EQ(reply("qAttached"), "1");
}

// Each answer starts with a marker, "m" when more follows and "l" for the last piece. The marker
// is not part of the text, so it is cut off before appending and left out of the offset: a full
// piece of 257 characters moves the offset by 256. Offset and length are both sent in hex.
TEST_F(GdbTest, TheTargetDescriptionReadInPiecesIsTheWholeText) {
  std::string text;
  for (uint32_t offset = 0; offset < 100000;) {
    std::string piece_request = "qXfer:features:read:target.xml:";
    hex_append_number(piece_request, offset);
    piece_request += ",100";
    std::string r = reply(piece_request);
    ASSERT_FALSE(r.empty());
    text += r.substr(1);
    offset += static_cast<uint32_t>(r.size() - 1);
    if (r[0] == 'l') break;
    ASSERT_EQ(r[0], 'm');
  }
  EXPECT_EQ(text, gdb_target_description());
  EXPECT_NE(text.find("<feature name=\"org.gnu.gdb.m68k.core\">"), std::string::npos);
  EXPECT_NE(text.find("<reg name=\"pc\" bitsize=\"32\" regnum=\"17\" type=\"code_ptr\"/>"),
            std::string::npos);
  EXPECT_EQ(text.find("vbr"), std::string::npos);  // the board runs a 68000
  EXPECT_EQ(reply("qXfer:features:read:other.xml:0,100"), "E02");
}

// The processor type is a global, set back before the end of the test. The 68000 has 18 registers
// (d0-d7, a0-a7, ps, pc); the 68010 adds numbers 18 to 20, with dfc as the last.
TEST_F(GdbTest, TheDescriptionOfA68010AddsItsRegisters) {
  cpu_is_68010 = true;
  const std::string& xml = gdb_target_description();
  EXPECT_NE(xml.find("<feature name=\"org.kev68k.m68010\">"), std::string::npos);
  EXPECT_NE(xml.find("<reg name=\"dfc\" bitsize=\"32\" regnum=\"20\""), std::string::npos);
  EXPECT_EQ(gdb_register_count(), 21);
  cpu_is_68010 = false;
  EXPECT_EQ(gdb_register_count(), 18);
}

// ---- Registers ----

TEST_F(GdbTest, RegistersComeInTheOrderOfTheCoreFeature) {
  // Each register takes eight hex digits, so number n starts at character 8 * n: d3 at 24, the pc
  // at 136. In "p11" the number is hex, 17 in decimal, and so names the pc as well.
  set_reg(REG_D0 + 3, 0x12345678);
  set_reg(REG_A0 + 6, 0x00007000);
  std::string g = reply("g");
  ASSERT_EQ(g.size(), 18u * 8);
  EXPECT_EQ(g.substr(3 * 8, 8), "12345678");      // d3
  EXPECT_EQ(g.substr(14 * 8, 8), "00007000");     // fp is a6
  EXPECT_EQ(g.substr(15 * 8, 8), hex32(0x8000));  // sp: A7 of the supervisor state
  EXPECT_EQ(g.substr(16 * 8, 8), hex32(reg(REG_SR)));
  EXPECT_EQ(g.substr(17 * 8, 8), hex32(COUNT_LOOP));  // pc
  EXPECT_EQ(reply("p11"), hex32(COUNT_LOOP));
}

TEST_F(GdbTest, OneRegisterIsWrittenByItsNumber) {
  EXPECT_EQ(reply("P1=0badcafe"), "OK");
  EXPECT_EQ(reg(REG_D0 + 1), 0x0BADCAFEu);
  EXPECT_EQ(reply("P10=00002704"), "OK");  // ps
  EXPECT_EQ(reg(REG_SR), 0x2704u);
  // A value needs all eight digits; four are refused and not padded.
  EXPECT_EQ(reply("P1=0bad"), "E01");
}

// The whole register text is read, one field changed, written back and read again. Comparing the
// full text shows that the other 17 registers kept their values.
TEST_F(GdbTest, AllRegistersWriteOnlyWhatChanged) {
  std::string g = reply("g");
  g.replace(2 * 8, 8, "cafef00d");  // d2
  EXPECT_EQ(reply("G" + g), "OK");
  EXPECT_EQ(reg(REG_D0 + 2), 0xCAFEF00Du);
  EXPECT_EQ(reply("g"), g);
  // Without its first eight digits the text holds 17 registers, and a G packet has to bring all
  // 18.
  EXPECT_EQ(reply("G" + g.substr(8)), "E01");  // one register short
}

// ---- Memory ----

TEST_F(GdbTest, MemoryWrittenInHexAndInBinaryReadsBack) {
  EXPECT_EQ(reply("M6000,4:deadbeef"), "OK");
  EXPECT_EQ(reply("m6000,4"), "deadbeef");
  // Binary data with the bytes that need escapes: # $ } and *.
  std::string x = "X6004,4:";
  x += "#$}*";
  EXPECT_EQ(reply(x), "OK");
  // The answer is the four characters in hex: "#" is 23, "$" 24, "}" 7D and "*" 2A. No escape byte
  // has reached memory.
  EXPECT_EQ(reply("m6004,4"), "23247d2a");
  EXPECT_EQ(reply("X6000,0:"), "OK");  // the client's probe for X
}

// A read that starts on good memory gives what it got: of the four bytes from 4FFE, only 4FFE and
// 4FFF lie before the guarded page, so two bytes come back. Only a read that fails on its first
// byte answers with the error.
TEST_F(GdbTest, MemoryFailuresAnswerTheDebuggersErrorNumber) {
  EXPECT_EQ(reply("m5000,4"), "E52");   // a guarded page
  EXPECT_EQ(reply("m4ffe,4"), "0000");  // the bytes before the guarded page come back
  EXPECT_EQ(reply("M5000,2:1234"), "E52");
  std::string long_read = reply("m0,ffffffff");
  // Each byte takes two digits, so one reply holds half of GDB_PACKET_MAX bytes, however much was
  // asked for.
  EXPECT_EQ(long_read.size(), 2 * (GDB_PACKET_MAX / 2));  // cut to one reply's worth
}

// ---- Run control ----

TEST_F(GdbTest, AStepStopsAfterOneInstructionWithSigtrap) {
  // T05 is signal 5, SIGTRAP, and "11:" is the pc, register 17 in hex. The moveq at 1000 is one
  // word long, so the step ends at 1002.
  std::string r = reply("s");
  EXPECT_EQ(r.substr(0, 3), "T05") << r;
  EXPECT_NE(r.find("11:" + hex32(COUNT_LOOP + 2) + ";"), std::string::npos) << r;
  EXPECT_EQ(reg(REG_PC), COUNT_LOOP + 2);
  // Asking for the stop reason repeats the last stop reply and must not run anything.
  EXPECT_EQ(reply("?"), r);
  r = reply("vCont;s:1");
  EXPECT_NE(r.find("11:" + hex32(COUNT_LOOP + 4) + ";"), std::string::npos) << r;
}

TEST_F(GdbTest, AContinueStopsAtASoftwareBreakpointThatNoStubListingShows) {
  reply("qSupported:swbreak+");
  EXPECT_EQ(reply("Z0,1006,2"), "OK");
  EXPECT_EQ(defined_stub_count(), 0);
  std::string r = reply("c");
  EXPECT_EQ(r.substr(0, 12), "T05swbreak:;") << r;
  EXPECT_NE(r.find("11:" + hex32(COUNT_LOOP_ADD) + ";"), std::string::npos) << r;
  EXPECT_EQ(reply("m1006,2"), "d081");  // the user's word, not the stub opcode
  // The stop comes before the add runs: moveq clears d0, the addq at 1004 makes it 1, and the add
  // at 1006 is still to come.
  EXPECT_EQ(reg(REG_D0), 1u);
  EXPECT_EQ(reply("c"), r);  // still in: it stops there at once
  EXPECT_EQ(reg(REG_D0), 1u);
  // The client's way over it: out, one step, in again.
  EXPECT_EQ(reply("z0,1006,2"), "OK");
  EXPECT_EQ(gdb_break_count(), 0);
  // The step runs the add with the breakpoint out: d0 = 1 + 1 = 2. The continue then goes round
  // through the addq, which makes it 3, and stops at 1006 again.
  reply("s");
  EXPECT_EQ(reply("Z0,1006,2"), "OK");
  EXPECT_EQ(reply("c"), r);
  EXPECT_EQ(reg(REG_D0), 3u);  // the add once, then the loop's addq
}

// The pc stands at 1000 in the counting loop, from which 2002 is never reached. The stop there,
// with 5 in d2, shows that the run began at the moveq at 2000.
TEST_F(GdbTest, AContinueFromAnAddressStartsThere) {
  put_words(0x2000, {0x7405, 0x4E71, 0x60FC});  // moveq #5,d2; nop; bra.s back to the nop
  EXPECT_EQ(reply("Z0,2002,2"), "OK");
  std::string r = reply("c2000");
  EXPECT_NE(r.find("11:" + hex32(0x2002) + ";"), std::string::npos) << r;
  EXPECT_EQ(reg(REG_D0 + 2), 5u);
}

TEST_F(GdbTest, TheInterruptByteStopsAContinueWithSigint) {
  // Sent with feed() and not ask(), because ask() would go on polling for the end of the run, and
  // this loop has none.
  Exchange started = feed(framed("c"));
  EXPECT_EQ(started.raw, "+");  // no reply while it runs
  EXPECT_TRUE(gdb_run.running);
  for (int i = 0; i < 100; ++i) gdb_session_poll(session);
  EXPECT_TRUE(session.output.empty());
  // The interrupt is a bare byte outside any packet. The stop reply may take further polls to
  // come, so wait_stop() collects it.
  feed("\x03");
  std::string r = wait_stop().reply();
  EXPECT_EQ(r.substr(0, 3), "T02") << r;
  EXPECT_FALSE(is_running());
}

TEST_F(GdbTest, ARunThatCannotStartIsRefusedWithItsErrorOnTheConsole) {
  Exchange e = ask("c1001");  // an odd PC
  EXPECT_EQ(e.reply(), "E56");
  EXPECT_NE(e.console.find("User program 'PC' error."), std::string::npos) << e.console;
  EXPECT_FALSE(is_running());
}

// With no cause in the status, only the stepped flag tells a finished step from a stop from
// outside. Otherwise the worst cause decides, in the order SIGBUS, SIGSEGV, SIGTRAP, and a fault
// during a step is still reported as the fault.
TEST_F(GdbTest, StopSignalsFollowTheBreakCauses) {
  const struct {
    uint16_t status;
    bool stepped;
    uint8_t signal;
  } cases[] = {
      {0, true, GDB_SIGTRAP},                                           // a plain step
      {0, false, GDB_SIGINT},                                           // stopped from outside
      {BREAK_STUB, false, GDB_SIGTRAP},                                 // a breakpoint or stub
      {BREAK_EVENT | BREAK_CHANNEL0, false, GDB_SIGTRAP},               // a hardware breakpoint or watchpoint
      {BREAK_HISTORY, false, GDB_SIGTRAP},                              // the trace filled
      {BREAK_GUARDED, false, GDB_SIGSEGV},                              // a bus error on a guarded page
      {BREAK_WRITE_PROTECT, true, GDB_SIGSEGV},                         // a write to ROM
      {BREAK_TIMEOUT, false, GDB_SIGBUS},                               // no memory answered
      {BREAK_DOUBLE_FAULT, false, GDB_SIGBUS},                          // an exception during an exception
      {BREAK_STUB | BREAK_GUARDED | BREAK_TIMEOUT, false, GDB_SIGBUS},  // the fault wins over the break
  };
  for (const auto& c : cases) EXPECT_EQ(gdb_signal_for(c.status, c.stepped), c.signal) << c.status;
}

TEST_F(GdbTest, AGuardedAccessWithFaultBreakStopsWithSigsegv) {
  // The operand 5000 is the guarded page. The branch word 60FA goes back 6 from 2006, to the move
  // at 2000, so the program would repeat the access for ever if nothing stopped it.
  put_words(0x2000, {0x2038, 0x5000, 0x60FA});  // move.l $5000.w,d0; bra.s back
  ASSERT_TRUE(set_option('H', 1));              // fault break
  std::string r = reply("c2000");
  // The signal number is in hex: 0b is 11, SIGSEGV.
  EXPECT_EQ(r.substr(0, 3), "T0b") << r;
}

// ---- Stubs and gdb breakpoints in one table ----

TEST_F(GdbTest, AStubCommandMetDuringAContinueRunsWithItsOutputOnTheClientsConsole) {
  ASSERT_TRUE(define_stub(COUNT_LOOP_ADD, SPACE_SP, "REGISTER"));
  Exchange e = ask("c");
  EXPECT_NE(e.console.find("D0-7"), std::string::npos) << e.console;
  EXPECT_EQ(e.reply().substr(0, 3), "T05") << e.reply();
  // The add is one word long, so skipping it leaves the pc at 1008.
  EXPECT_EQ(reg(REG_PC), COUNT_LOOP_ADD + 2);  // the stub skipped the instruction under it
  EXPECT_EQ(word_at(COUNT_LOOP_ADD), 0xD081);
}

// Both want the same address. An empty console and a pc still on the add show that the stub's
// command did not run; taking the breakpoint out must then leave the stub as it was, switched on.
TEST_F(GdbTest, AGdbBreakpointAtAStubsAddressWinsAndLeavesTheStubDefined) {
  ASSERT_TRUE(define_stub(COUNT_LOOP_ADD, SPACE_SP, "REGISTER"));
  reply("qSupported:swbreak+");
  EXPECT_EQ(reply("Z0,1006,2"), "OK");
  Exchange e = ask("c");
  EXPECT_EQ(e.console, "");
  EXPECT_EQ(e.reply().substr(0, 12), "T05swbreak:;");
  EXPECT_EQ(reg(REG_PC), COUNT_LOOP_ADD);  // nothing skipped
  EXPECT_EQ(reply("z0,1006,2"), "OK");
  EXPECT_EQ(defined_stub_count(), 1);
  ASSERT_NE(find_stub(COUNT_LOOP_ADD, SPACE_SP), nullptr);
  EXPECT_EQ(find_stub(COUNT_LOOP_ADD, SPACE_SP)->state, STUB_ON);
}

// The user's stubs and gdb's breakpoints share a table but not their commands: clearing "*" takes
// out the stub at 1006 only, and the listing says "Clear" although a gdb breakpoint is still set
// at 1004.
TEST_F(GdbTest, StubCommandsDoNotTouchTheGdbBreakpoints) {
  EXPECT_EQ(reply("Z0,1004,2"), "OK");
  reply(monitor("STUB 1006 REGISTER"));
  reply(monitor("STUB * = CLEAR"));
  EXPECT_EQ(defined_stub_count(), 0);
  EXPECT_TRUE(gdb_break_at(0x1004));
  Exchange listing = ask(monitor("STUB"));
  EXPECT_EQ(listing.console, "** STUB is Clear\n");
}

// 5000 is on the guarded page. The refusal must also leave no entry behind, or a later run would
// try to place it.
TEST_F(GdbTest, ABreakpointWhereNoOpcodeCanStandIsRefused) {
  EXPECT_EQ(reply("Z0,5000,2"), "E62");
  EXPECT_EQ(gdb_break_count(), 0);
}

TEST_F(GdbTest, TheStubTableFullRefusesTheNextBreakpoint) {
  for (uint32_t i = 0; i < STUB_COUNT; ++i) {
    std::string z = "Z0,";
    // Opcodes are whole words, so the breakpoints stand two bytes apart. They would reach 7100
    // only at i = 128, so that address is a new one as long as the table has no more than 128
    // entries.
    hex_append_number(z, 0x7000 + 2 * i);
    ASSERT_EQ(reply(z + ",2"), "OK") << z;
  }
  EXPECT_EQ(reply("Z0,7100,2"), "E60");
}

// ---- Event breaks through the hook ----

int16_t hook_calls = 0;
// Four channels, as the board has.
int16_t fake_add(GdbBreakKind, uint32_t, uint32_t) {
  // hook_calls counts the breaks now set, not the calls made: adding raises it and fake_remove
  // lowers it. The fifth gets a formatted error, which the client sees as E30.
  if (hook_calls == 4) return format_error(ERR_EVENT_LIMIT);
  ++hook_calls;
  return 1;
}
void fake_remove(GdbBreakKind, uint32_t, uint32_t) { --hook_calls; }

// The empty reply tells gdb that the request is not supported at all, unlike an E reply, which
// reports one failed attempt. Setting and removing have to agree on this.
TEST_F(GdbTest, WatchpointsWithoutTheEventHooksGetTheEmptyReply) {
  gdb_event_hooks = GdbEventHooks{};  // a build without the event subsystem
  for (const char* z : {"Z1,1006,2", "Z2,6000,2", "Z3,6000,2", "Z4,6000,2", "z2,6000,2"}) {
    EXPECT_EQ(reply(z), "") << z;
  }
}

TEST_F(GdbTest, WatchpointsGoThroughTheEventHooksUntilTheChannelsAreUsedUp) {
  // The counter is shared by the tests that use the fake hooks, so each of them starts it from
  // zero.
  hook_calls = 0;
  gdb_event_hooks.add_break = fake_add;
  gdb_event_hooks.remove_break = fake_remove;
  for (const char* z : {"Z1,1006,2", "Z2,6000,2", "Z3,6002,2", "Z4,6004,4"}) EXPECT_EQ(reply(z), "OK") << z;
  EXPECT_EQ(reply("Z2,6008,2"), "E30");
  EXPECT_EQ(gdb_event_break_count(), 4);
  EXPECT_EQ(reply("z3,6002,2"), "OK");
  EXPECT_EQ(hook_calls, 3);
  // After one removal three breaks are left. Each must go out through the remove hook, since
  // clearing only the session's own list would leave hook_calls at 3.
  gdb_remove_all_breaks();
  EXPECT_EQ(hook_calls, 0);
  EXPECT_EQ(gdb_event_break_count(), 0);
}

// The watched byte 6003 is the lower half of the word at 6002, so a cycle on 6002 touches it,
// while one on 6004 does not. The hardware breakpoint is matched by the second argument instead,
// here 1006, whatever the first one is.
TEST_F(GdbTest, AnEventStopIsMatchedToTheWatchpointWhoseBytesTheCycleTouched) {
  hook_calls = 0;
  gdb_event_hooks.add_break = fake_add;
  gdb_event_hooks.remove_break = fake_remove;
  reply("Z2,6003,1");
  reply("Z1,1006,2");
  GdbEventBreak hit;
  ASSERT_TRUE(gdb_event_break_hit(0x6002, 0x1000, hit));  // the word holding the watched byte
  EXPECT_EQ(hit.kind, GDB_WATCH_WRITE);
  EXPECT_FALSE(gdb_event_break_hit(0x6004, 0x1000, hit));
  ASSERT_TRUE(gdb_event_break_hit(0x0, 0x1006, hit));
  EXPECT_EQ(hit.kind, GDB_BREAK_HARDWARE);
}

// ---- monitor and the end ----

TEST_F(GdbTest, MonitorRunsOneCommandLineWithItsOutputOnTheClientsConsole) {
  Exchange e = ask(monitor("REGISTER"));
  // The command's text comes first, in "O" packets, and the OK closes the answer; reply() gives
  // the last packet, so it sees only the OK.
  EXPECT_EQ(e.reply(), "OK");
  EXPECT_NE(e.console.find("D0-7"), std::string::npos) << e.console;
  EXPECT_NE(e.console.find("PC = 00001000"), std::string::npos) << e.console;
  EXPECT_EQ(screen, "");  // nothing on the debugger's own screen
  e = ask(monitor("DUMP 5000"));
  EXPECT_NE(e.console.find("guarded access"), std::string::npos) << e.console;
  EXPECT_EQ(reply("qRcmd,4"), "E01");  // half a byte
}

// GO starts the endless counting loop, yet monitor has to answer with the program at rest. A run
// still active or pending after the OK would go on behind the back of a client that takes it for
// stopped.
TEST_F(GdbTest, AMonitorCommandThatStartsTheProgramLeavesItStoppedAgain) {
  Exchange e = ask(monitor("GO"));
  EXPECT_EQ(e.reply(), "OK");
  EXPECT_FALSE(is_running());
  EXPECT_FALSE(run_is_pending());
  EXPECT_NE(e.console.find("Break>"), std::string::npos) << e.console;
}

TEST_F(GdbTest, DetachAndKillEndTheSession) {
  Exchange d = ask("D");
  EXPECT_EQ(d.reply(), "OK");
  EXPECT_EQ(session.end, GDB_SESSION_DETACHED);
  // Once the session has ended, even a good packet gets no acknowledgement. Beginning the session
  // again makes the same object usable for the kill.
  EXPECT_EQ(feed(framed("g")).raw, "");  // nothing more is read
  gdb_session_begin(session);
  EXPECT_EQ(ask("k").raw, "+");  // no reply to a kill
  EXPECT_EQ(session.end, GDB_SESSION_KILLED);
}

// The breakpoint is in memory but off the loop's path, so the program is still running when the
// session is ended. The finish then has to stop the run, put the user's word back at 2000 and
// empty the list of breakpoints, as the checks below follow one by one.
TEST_F(GdbTest, TheEndOfASessionStopsTheProgramAndTakesEveryBreakpointOut) {
  put_words(0x2000, {0x4E71});
  EXPECT_EQ(reply("Z0,2000,2"), "OK");  // off the loop's path
  feed(framed("c"));
  ASSERT_TRUE(is_running());
  // Breakpoint opcodes stand in memory while the program runs; this makes sure that there is
  // something for the finish to take out.
  EXPECT_TRUE(stubs_in_memory());
  gdb_session_finish(session);
  EXPECT_FALSE(is_running());
  EXPECT_FALSE(run_is_pending());
  EXPECT_EQ(gdb_break_count(), 0);
  EXPECT_FALSE(stubs_in_memory());
  EXPECT_EQ(word_at(0x2000), 0x4E71);
}

}  // namespace
