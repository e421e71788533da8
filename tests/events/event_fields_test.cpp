// The keyword tables, value syntax and value texts of the event fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events/event_fields.h"
#include "events/event_keywords.h"
#include "shell/errors.h"
#include "shell/tokenizer.h"

namespace {

// Splits a value text into words as the command line splitter does.
struct Words {
  // Owns the split words. words() returns a pointer into this member, so the object has to live
  // until the parse call has returned.
  CommandWords list;
  explicit Words(const char* text) { split_command_words(text, list); }
  int16_t count() const { return list.count; }
  char* const* words() const { return list.words.data(); }
};

// A word selects the first entry it is a beginning of, in either case of letters, unless that
// entry demands more letters: O is enough for external but neither O nor OF will do for status. No
// match gives -1, or FIELD_NONE in the field table.
TEST(EventKeywords, AbbreviationsSelectTheFirstEntryInTableOrder) {
  struct Case {
    const char* word;
    const KeywordEntry* table;
    int16_t id;
  } cases[] = {
      {"S", event_field_keywords, FIELD_STATUS},  // STATUS before SEQUENTIAL and SIZE
      {"SE", event_field_keywords, FIELD_SEQUENTIAL},
      {"SI", event_field_keywords, FIELD_SIZE},
      {"F", event_field_keywords, FIELD_FADDRESS},
      {"FADDRESS", event_field_keywords, FIELD_FADDRESS},  // the table's FADDRESSS with three S
      {"FADDRESSS", event_field_keywords, FIELD_FADDRESS},
      {"CN", event_field_keywords, FIELD_COUNT},
      {"c", event_field_keywords, FIELD_COUNT},
      {"X", event_field_keywords, FIELD_NONE},
      {"S", function_code_keywords, 10},  // "S " with its blank
      {"SP", function_code_keywords, 6},
      {"d", function_code_keywords, 13},
      {"-", function_code_keywords, 0},
      {"M", status_keywords, 3},
      {"MR", status_keywords, 4},
      {"MW", status_keywords, 5},
      {"I", status_keywords, 9},
      {"OF", status_keywords, -1},  // OFF needs all three letters
      {"B", size_keywords, 1},
      {"W", size_keywords, 2},
      {"----", size_keywords, 0},
      {"N", external_keywords, 4},
      {"O", external_keywords, 0},
      {"#3", sequential_keywords, 3},
      {"$1", sequential_keywords, 11},
      {"#", sequential_keywords, -1},
      {"ON", on_off_keywords, 1},
      {"O", on_off_keywords, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup_keyword(c.word, c.table), c.id) << c.word;
}

// The way back from value to text. Short names are filled up with a blank, as in "S " and "M ", so
// that listing columns keep their width.
TEST(EventKeywords, ValueTextsAreTheFirstNameOfTheirValue) {
  EXPECT_STREQ(function_code_text(0), "--");
  EXPECT_STREQ(function_code_text(10), "S ");
  EXPECT_STREQ(function_code_text(1), "UD");
  EXPECT_STREQ(status_text(0), "--");
  EXPECT_STREQ(status_text(3), "M ");
  EXPECT_STREQ(size_text(0), "----");
  EXPECT_STREQ(external_text(3), "PE");
  EXPECT_STREQ(sequential_text(14), "$4");
  // The steps #1 to #4 have values 1 to 4 and $1 to $4 have 11 to 14; 7 lies between them and has
  // no name.
  EXPECT_STREQ(sequential_text(7), "??");
}

// Parses whole address values, including the space prefix, the length form and masked digits.
TEST(EventFields, AddressForms) {
  struct Case {
    const char* text;
    uint32_t start, end;
    // Bit n stands for hex digit n from the right, and a masked digit is 0 in the address. 1XXXXX
    // masks digits 0 to 4, which gives 0x1F and the address 0x100000.
    uint8_t dont_care;
    int fc;  // -1: not given
  } cases[] = {
      {"1000", 0x1000, 0x1000, 0, -1},        {"1000 10FF", 0x1000, 0x10FF, 0, -1},
      {"1000 +100", 0x1000, 0x10FF, 0, -1},  // +length: start to start + length - 1
      {"1000 +10T", 0x1000, 0x1009, 0, -1},   {"SP:1000", 0x1000, 0x1000, 0, 6},
      {"UD:2000 2003", 0x2000, 0x2003, 0, 1}, {"12X4", 0x001204, 0x001204, 0x02, -1},  // digit 1 is "X"
      {"12x4", 0x001204, 0x001204, 0x02, -1}, {"1XXXXX", 0x100000, 0x100000, 0x1F, -1},
      {"SD:4X", 0x40, 0x40, 0x01, 5},         {"0FFFFFF", 0xFFFFFF, 0xFFFFFF, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Words w(c.text);
    // A new entry per row, so a mask or an end left by one form cannot make the next one pass.
    SymbolEntry e;
    uint16_t given = 0;
    ASSERT_EQ(parse_field_value(FIELD_ADDRESS, w.count(), w.words(), e, given), 1) << error_text();
    EXPECT_EQ(e.start_address, c.start);
    EXPECT_EQ(e.end_address, c.end);
    EXPECT_EQ(e.dont_care, c.dont_care);
    EXPECT_TRUE(given & field_bit(FIELD_ADDRESS));
    // A prefix sets a second bit: SP:1000 gives both address and space, while plain 1000 must
    // leave the space bit clear so that an existing space is kept.
    EXPECT_EQ((given & field_bit(FIELD_FADDRESS)) != 0, c.fc >= 0);
    if (c.fc >= 0) {
      EXPECT_EQ(e.function_code, c.fc);
    }
  }
}

// A value is taken as a whole or not at all, even when its first word is good, as in 2000 1000 or
// 20 10.
TEST(EventFields, MalformedValuesGiveTheirErrorAndChangeNothing) {
  struct Case {
    EventField field;
    // Digits are counted with the masked ones, so 1234X67 has one more than the six of an address.
    // A mask cannot be joined with a range, and 65536 is one more than the 16-bit pass count
    // holds.
    const char* text;
    const char* error;
  } cases[] = {
      {FIELD_ADDRESS, "12XG", "No such parameter \"12XG\" - Check syntax.\n"},
      {FIELD_ADDRESS, "1234X67", "No such parameter \"1234X67\" - Check syntax.\n"},  // seven digits
      {FIELD_ADDRESS, "12X4 2000", "Syntax error - Re-enter command.\n"},
      {FIELD_ADDRESS, "2000 1000", "Parameter error. \"2000\" is greater than \"1000\" - Swap or revise.\n"},
      {FIELD_ADDRESS, "1000 +0", "No such parameter \"+0\" - Check syntax.\n"},
      {FIELD_ADDRESS, "1000 2000 3000", "Syntax error - Re-enter command.\n"},
      {FIELD_ADDRESS, "XX:1000", "No such parameter \"XX:1000\" - Check syntax.\n"},
      {FIELD_DATA, "20 10", "Parameter error. \"20\" is greater than \"10\" - Swap or revise.\n"},
      {FIELD_DATA, "---- 5", "No such parameter \"----\" - Check syntax.\n"},
      {FIELD_COUNT, "0", "No such parameter \"0\" - Check syntax.\n"},
      {FIELD_COUNT, "65536", "No such parameter \"65536\" - Check syntax.\n"},
      {FIELD_COUNT, "1 2", "Syntax error - Re-enter command.\n"},
      {FIELD_STATUS, "MX", "No such parameter \"MX\" - Check syntax.\n"},
      {FIELD_SIZE, "LONG", "No such parameter \"LONG\" - Check syntax.\n"},
      {FIELD_EXTERNAL, "UP", "No such parameter \"UP\" - Check syntax.\n"},
      {FIELD_SEQUENTIAL, "#5", "No such parameter \"#5\" - Check syntax.\n"},
      {FIELD_FADDRESS, "XY", "No such parameter \"XY\" - Check syntax.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Words w(c.text);
    SymbolEntry e;
    // A copy made before the call, because the defaults of an entry are not all zero.
    const SymbolEntry before = e;
    uint16_t given = 0;
    EXPECT_EQ(parse_field_value(c.field, w.count(), w.words(), e, given), 0);
    EXPECT_STREQ(error_text(), c.error);
    // No bit may be set on failure, or a caller copying the given fields would take over a value
    // that was refused.
    EXPECT_EQ(given, 0);
    EXPECT_EQ(e.start_address, before.start_address);
    EXPECT_EQ(e.dont_care, before.dont_care);
    EXPECT_EQ(e.data_low, before.data_low);
    EXPECT_EQ(e.pass_count, before.pass_count);
  }
}

TEST(EventFields, DataPassCountAndKeywords) {
  SymbolEntry e;
  // Each successful parse adds its bit to given, so one mask collects the fields of a whole
  // command.
  uint16_t given = 0;
  Words data("12 34");
  // Data is read as hex, so 12 becomes 0x12.
  ASSERT_EQ(parse_field_value(FIELD_DATA, data.count(), data.words(), e, given), 1);
  EXPECT_EQ(e.data_low, 0x12);
  EXPECT_EQ(e.data_high, 0x34);
  // A dash takes the condition away again and counts as a given field, unlike leaving DATA out.
  Words any("-");
  ASSERT_EQ(parse_field_value(FIELD_DATA, any.count(), any.words(), e, given), 1);
  EXPECT_TRUE(data_is_any(e));
  Words count("10");
  ASSERT_EQ(parse_field_value(FIELD_COUNT, count.count(), count.words(), e, given), 1);
  EXPECT_EQ(e.pass_count, 10) << "a pass count is decimal";
  Words status("MW");
  ASSERT_EQ(parse_field_value(FIELD_STATUS, status.count(), status.words(), e, given), 1);
  EXPECT_EQ(e.status, STATUS_WRITE);
  EXPECT_EQ(given, field_bit(FIELD_DATA) | field_bit(FIELD_COUNT) | field_bit(FIELD_STATUS));
}

TEST(EventFields, CopyGivenFieldsKeepsTheOthers) {
  SymbolEntry from, to;
  from.start_address = 0x1000;
  from.end_address = 0x10FF;
  from.dont_care = 0;
  from.status = STATUS_CPU;
  from.pass_count = 9;
  to.pass_count = 3;
  // The address bit carries start, end and mask together; copying the ends without the mask would
  // leave the target matching any address. The 9 in from has no bit and must not come across.
  copy_given_fields(from, field_bit(FIELD_ADDRESS) | field_bit(FIELD_STATUS), to);
  EXPECT_EQ(to.start_address, 0x1000u);
  EXPECT_EQ(to.end_address, 0x10FFu);
  EXPECT_EQ(to.dont_care, 0);
  EXPECT_EQ(to.status, STATUS_CPU);
  EXPECT_EQ(to.pass_count, 3) << "not given, so kept";
}

TEST(EventTexts, PromptListingAndFileForms) {
  // One entry is changed step by step through the whole test, so a check depends on the
  // assignments before it.
  SymbolEntry e;
  EXPECT_EQ(address_range_text(e), "XXXXXX") << "the default is any address";
  e.dont_care = 0x02;
  // The mask 0x02 hides digit 1, so 0x1204 is shown as 0012X4, and the end address plays no part
  // in the text.
  e.start_address = 0x1204;
  EXPECT_EQ(address_range_text(e), "0012X4");
  e.dont_care = 0;
  e.end_address = 0x1204;
  EXPECT_EQ(address_range_text(e), "001204");
  e.end_address = 0x12FF;
  EXPECT_EQ(address_range_text(e), "001204,0012FF");
  // The listing form gives the start alone, since the end has its own line there; the prompt form
  // above joins both with a comma.
  EXPECT_EQ(address_listing_text(e), "001204");
  EXPECT_EQ(data_range_text(e), "----");
  EXPECT_EQ(data_listing_text(e), "----");
  e.data_low = 0x1241;
  e.data_high = 0x125A;
  EXPECT_EQ(data_range_text(e), "1241,125A");
  EXPECT_EQ(data_listing_text(e), "1241");
  e.size = SIZE_BYTE;
  EXPECT_EQ(data_range_text(e), "1241,125A") << "bounds that do not fit a byte keep four digits";
  // The listing has a fixed column of four, so a byte bound shows its low two digits, set to the
  // right: 0x1241 gives 41 after two blanks.
  EXPECT_EQ(data_listing_text(e), "  41");
  EXPECT_EQ(data_high_listing_text(e), "  5A");
  e.data_low = 0x41;
  e.data_high = 0x5A;
  EXPECT_EQ(data_range_text(e), "41,5A");
  EXPECT_EQ(pass_count_text(e), "----");
  // The text is hex although the value is typed in decimal: 31 is shown as 001F.
  e.pass_count = 0x1F;
  EXPECT_EQ(pass_count_text(e), "001F");
}

}  // namespace
