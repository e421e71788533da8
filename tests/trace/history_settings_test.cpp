// The settings forms of HISTORY: assignments, the dialogue and /SHOW, and
// what they write to the board.
#include <string>
#include <vector>

#include "tests/trace/trace_fixture.h"
#include "trace/trace_buffer.h"
#include "trace/trace_hooks.h"

namespace {

struct HistoryUseCall {
  std::string name;
  int use;
  bool on;
};
// Kept at file level because the hook is a plain function and has no fixture to store into.
// `SetUp` empties it, or calls from one test would be counted in the next.
std::vector<HistoryUseCall> use_calls;

// Notes the request and reports success with 1. It does not look the name up, so a pattern such as
// LOOP* is stored exactly as it was passed in.
int16_t record_history_use(const char* name, uint8_t use, bool on) {
  use_calls.push_back({name, use, on});
  return 1;
}

int16_t list_history_events() {
  put_text("(history events)\n");
  return 1;
}

class HistorySettingsTest : public TraceTest {
 protected:
  void SetUp() override {
    TraceTest::SetUp();
    // Follows the base set-up, and brings the trace settings to the start-up values that
    // START_UP_SHOW describes.
    trace_init();
    use_calls.clear();
    SymbolEntry s = program_symbol_template(0x1000);
    // The event tests name LOOP and LOOP2, which are therefore entered as symbols; NOWHERE is left
    // out on purpose and must be refused.
    insert_symbol(s, "LOOP");
    s = program_symbol_template(0x1010);
    insert_symbol(s, "LOOP2");
  }
  // Supplies the two event hooks. Tests that skip this call see HISTORY without an event
  // subsystem, where Start and End are refused with a message of their own.
  void with_events() {
    trace_event_hooks.set_history_event = record_history_use;
    trace_event_hooks.show_history_events = list_history_events;
  }
  std::string show() { return history("/SHOW"); }
};

// The listing with every setting at its default; $ stands for no length. Other tests compare
// against it to prove that a refused command left nothing behind.
const char* const START_UP_SHOW =
    "Auto Start  : ON\n"
    "Length      : $\n"
    "Multi       : ON\n"
    "Freeze      : OFF\n"
    "Break       : OFF\n";

TEST_F(HistorySettingsTest, ShowListsTheSettingsButNotPost) {
  EXPECT_EQ(show(), START_UP_SHOW);
  history("Post = ON");
  // The listing is the same before and after, so the setting itself has to be asked whether the
  // assignment took effect.
  EXPECT_TRUE(post());
  EXPECT_EQ(show(), START_UP_SHOW);
  // Preset to the opposite of the expected value, so that the check fails if the handler's result
  // never arrives.
  int16_t result = 1;
  EXPECT_EQ(history("/SHOW X", &result), "EMU : Syntax error - Re-enter command.\n");
  EXPECT_EQ(result, 0);
}

TEST_F(HistorySettingsTest, ShowListsTheHistoryEventsFirst) {
  with_events();
  EXPECT_EQ(show(), std::string("(history events)\n") + START_UP_SHOW);
}

TEST_F(HistorySettingsTest, AssignmentsChangeTheSettingsTheyName) {
  EXPECT_EQ(history("Autostart = OFF Multi = OFF Freeze = ON Break = ON Length = 100"), "");
  EXPECT_EQ(show(),
            "Auto Start  : OFF\n"
            "Length      : 100 \n"
            "Multi       : OFF\n"
            "Freeze      : ON\n"
            "Break       : ON\n");
  // `written` counts from port 0x100, so this is port 0x187. Writing it sets controls, while
  // reading the same port gives a frame's status.
  EXPECT_EQ(fake_trace.written[0x87], 0x3E);  // length, Multi off, Freeze, Autostart off
  // Only the top bit of port 0x110 is compared; the other bits are left open here.
  EXPECT_EQ(fake_trace.written[0x10] & 0x80, 0x80);
  // Single letters are enough for these five names, and OF for OFF. Post is stricter: the bad
  // assignments below include "Pos = ON".
  EXPECT_EQ(history("/SET A = ON L = $ M = ON F = OF B = OF"), "");
  EXPECT_EQ(show(), START_UP_SHOW);
  EXPECT_EQ(history("POST = ON"), "");
  EXPECT_EQ(fake_trace.written[0x86], 0x10);
}

TEST_F(HistorySettingsTest, ALengthBelowThreeIsShownAsTypedButTheBoardCountsThree) {
  EXPECT_EQ(history("Length = 2"), "");
  EXPECT_EQ(show(),
            "Auto Start  : ON\n"
            "Length      : 2   \n"
            "Multi       : ON\n"
            "Freeze      : OFF\n"
            "Break       : OFF\n");
  // TRLEN = 0x2001 - 3.
  EXPECT_EQ(fake_trace.written[0x82], 0xFE);
  // 0x2001 - 3 is 0x1FFE, split into low byte 0xFE and high byte 0x1F. An unadjusted length of 2
  // would give 0x1FFF, so the low byte is what shows the minimum being applied.
  EXPECT_EQ(fake_trace.written[0x83], 0x1F);
  // $ switches the length off and keeps the number.
  history("Length = $");
  EXPECT_FALSE(length_set());
  EXPECT_EQ(length_value(), 2);
}

// The cases run one after another without a reset, so a setting leaked by one would also show up
// in those after it. Where a good "Freeze = ON" stands before the bad part, it must not take
// effect either: a line is applied as a whole or not at all. 8192 is one above the largest length,
// which the dialogue test below accepts as 8191.
TEST_F(HistorySettingsTest, BadAssignmentsChangeNothing) {
  struct Case {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"Length = 8192", "EMU : No such parameter \"8192\" - Check syntax.\n"},
      {"Length = 0", "EMU : No such parameter \"0\" - Check syntax.\n"},
      {"Freeze = ON Length = 0", "EMU : No such parameter \"0\" - Check syntax.\n"},
      {"Freeze = YES", "EMU : No such parameter \"YES\" - Check syntax.\n"},
      {"Freeze = ON Multi", "EMU : Syntax error - Re-enter command.\n"},
      {"Freeze ON", "EMU : Syntax error - Re-enter command.\n"},
      {"Colour = ON", "EMU : Syntax error - Re-enter command.\n"},
      {"Pos = ON", "EMU : Syntax error - Re-enter command.\n"},
      {"Freeze = ON OFF", "EMU : Syntax error - Re-enter command.\n"},
      {"Freeze = ON OFF Multi = ON", "EMU : Syntax error - Re-enter command.\n"},
      {"=", "EMU : Syntax error - Re-enter command.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    int16_t result = 1;
    EXPECT_EQ(history(c.arguments, &result), c.message);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(show(), START_UP_SHOW);
  }
}

TEST_F(HistorySettingsTest, StartAndEndNeedTheEventSubsystem) {
  int16_t result = 1;
  EXPECT_EQ(history("Freeze = ON Start = LOOP", &result),
            "KEV : History start and end events are not available yet.\n");
  EXPECT_EQ(result, 0);
  // Freeze was valid and came first, yet the refused Start keeps it from being applied.
  EXPECT_FALSE(freeze());
}

TEST_F(HistorySettingsTest, StartAndEndGiveOrTakeTheUseOfEveryMatchingEvent) {
  with_events();
  // The ON or OFF behind an event name is optional, and leaving it out means ON. The next word is
  // therefore either a switch for this event or the name of the next setting.
  EXPECT_EQ(history("Start = LOOP* End = LOOP2 ON Freeze = ON Start = LOOP OFF"), "");
  ASSERT_EQ(use_calls.size(), 3u);
  // The pattern reaches the hook unexpanded and as one call; finding the matching events is the
  // hook's work.
  EXPECT_EQ(use_calls[0].name, "LOOP*");
  EXPECT_EQ(use_calls[0].use, HISTORY_START_USE);
  EXPECT_TRUE(use_calls[0].on);
  EXPECT_EQ(use_calls[1].name, "LOOP2");
  EXPECT_EQ(use_calls[1].use, HISTORY_END_USE);
  EXPECT_TRUE(use_calls[1].on);
  EXPECT_EQ(use_calls[2].name, "LOOP");
  EXPECT_FALSE(use_calls[2].on);
  EXPECT_TRUE(freeze());
}

TEST_F(HistorySettingsTest, AStartEventMustExistAndItsSwitchMustBeOnOrOff) {
  with_events();
  int16_t result = 1;
  EXPECT_EQ(history("Freeze = ON Start = NOWHERE", &result),
            "EMU : Event is not defined - Use EVENT command first.\n");
  EXPECT_EQ(history("End = LOOP MAYBE", &result), "EMU : No such parameter \"MAYBE\" - Check syntax.\n");
  EXPECT_EQ(result, 0);
  // Both names and switches are checked before the hook is called, so neither refused line leaves
  // a use behind.
  EXPECT_TRUE(use_calls.empty());
  EXPECT_FALSE(freeze());
}

// --- The dialogue -----------------------------------------------------------

TEST_F(HistorySettingsTest, TheDialogueAsksSevenQuestionsAndAppliesEachAnswer) {
  // One answer is used up per prompt. An empty one moves on without changing anything, as for the
  // two events here, and each prompt shows the value in force at that moment.
  scripted_answers = {"", "", "OFF", "50", "OFF", "ON", "ON"};
  EXPECT_EQ(history(""),
            "Start Event        = \n"
            "End   Event        = \n"
            "Auto Start  : ON   = OFF\n"
            "Length      : $    = 50\n"
            "Multi       : ON   = OFF\n"
            "Freeze      : OFF  = ON\n"
            "Break       : OFF  = ON\n");
  EXPECT_FALSE(autostart());
  EXPECT_TRUE(length_set());
  EXPECT_EQ(length_value(), 50);
  EXPECT_FALSE(multi());
  EXPECT_TRUE(freeze());
  EXPECT_TRUE(history_break());
  // The full stop behind $ applies the answer and then ends the dialogue, so the last three
  // questions are not asked.
  scripted_answers = {"", "", "", "$."};
  EXPECT_EQ(history("/SET"),
            "Start Event        = \n"
            "End   Event        = \n"
            "Auto Start  : OFF  = \n"
            "Length      : 50   = $.\n");
  EXPECT_FALSE(length_set());
}

TEST_F(HistorySettingsTest, TheFinalMarkSteersTheDialogue) {
  // A mark alone only moves: a comma repeats the question, ^ goes back one and / ends. Behind a
  // value it acts after the value is taken, which is why the prompt following "OFF," already shows
  // OFF.
  scripted_answers = {",", "^", "", "", "OFF,", "ON^", "/"};
  EXPECT_EQ(history(""),
            "Start Event        = ,\n"  // the same prompt again
            "Start Event        = ^\n"  // not before the first
            "Start Event        = \n"
            "End   Event        = \n"
            "Auto Start  : ON   = OFF,\n"  // taken, then asked again
            "Auto Start  : OFF  = ON^\n"   // taken, then back one
            "End   Event        = /\n");   // the end
  EXPECT_TRUE(autostart());
}

TEST_F(HistorySettingsTest, ABadAnswerAsksTheSameQuestionAgain) {
  // Nine answers cover only four questions, because each refused one is followed by its message
  // and the same prompt. The first is refused since this test installs no event hooks.
  scripted_answers = {"LOOP", "", "", "MAYBE", "ON", "ON", "0", "ON OFF", "8191."};
  EXPECT_EQ(history(""),
            "Start Event        = LOOP\n"
            "KEV : History start and end events are not available yet.\n"
            "Start Event        = \n"
            "End   Event        = \n"
            "Auto Start  : ON   = MAYBE\n"
            "EMU : No such parameter \"MAYBE\" - Check syntax.\n"
            "Auto Start  : ON   = ON\n"
            "Length      : $    = ON\n"  // no length was ever given
            "EMU : No such parameter \"ON\" - Check syntax.\n"
            "Length      : $    = 0\n"
            "EMU : No such parameter \"0\" - Check syntax.\n"
            "Length      : $    = ON OFF\n"
            "EMU : Syntax error - Re-enter command.\n"
            "Length      : $    = 8191.\n");
  // The largest length accepted; its full stop is removed before the number is read.
  EXPECT_EQ(length_value(), 8191);
}

// Unlike the one-line form, which checks everything first, the dialogue calls the hook as soon as
// an answer is accepted. The three refused answers make no call, so two remain out of five.
TEST_F(HistorySettingsTest, TheDialogueSetsEventUsesAtOnce) {
  with_events();
  scripted_answers = {"NOWHERE", "LOOP ON OFF", "LOOP MAYBE", "LOOP OFF", "LOOP2."};
  EXPECT_EQ(history(""),
            "Start Event        = NOWHERE\n"
            "EMU : Event is not defined - Use EVENT command first.\n"
            "Start Event        = LOOP ON OFF\n"
            "EMU : Syntax error - Re-enter command.\n"
            "Start Event        = LOOP MAYBE\n"
            "EMU : No such parameter \"MAYBE\" - Check syntax.\n"
            "Start Event        = LOOP OFF\n"
            "End   Event        = LOOP2.\n");
  ASSERT_EQ(use_calls.size(), 2u);
  EXPECT_EQ(use_calls[0].name, "LOOP");
  EXPECT_EQ(use_calls[0].use, HISTORY_START_USE);
  EXPECT_FALSE(use_calls[0].on);
  // The full stop that ended the dialogue is not part of the name, and the missing switch again
  // means ON.
  EXPECT_EQ(use_calls[1].name, "LOOP2");
  EXPECT_EQ(use_calls[1].use, HISTORY_END_USE);
  EXPECT_TRUE(use_calls[1].on);
}

TEST_F(HistorySettingsTest, AnAbortedAnswerEndsTheDialogue) {
  // The input runs out at the Length question. That still counts as success, and the OFF given
  // before it stays in force.
  scripted_answers = {"", "", "OFF"};  // then the input ends
  int16_t result = 0;
  history("", &result);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(autostart());
}

}  // namespace
