// The qualifiers of LOAD, SAVE and VERIFY.
#include "objfiles/format_qualifiers.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/errors.h"
#include "shell/tokenizer.h"

namespace {

struct Case {
  const char* line;
  bool allow_fast;  // LOAD's table
  int16_t ok;
  uint16_t format;
  bool fast;
  uint8_t parts;
};

TEST(FormatQualifiers, EachQualifierIsFoundByItsFirstLetter) {
  const Case cases[] = {
      {"LOAD f", true, 1, FORMAT_MOTOROLA, false, LOAD_PART_ALL},  // none: S-records, everything
      {"LOAD /I f", true, 1, FORMAT_INTEL, false, LOAD_PART_ALL},
      {"LOAD /D f", true, 1, FORMAT_DUMP, false, LOAD_PART_ALL},     // D is still DUMP
      {"LOAD /F f", true, 1, FORMAT_MOTOROLA, true, LOAD_PART_ALL},  // F is still FAST
      {"LOAD /C f", true, 1, FORMAT_MOTOROLA, false, LOAD_PART_CODE},
      {"LOAD /SYMBOLS f", true, 1, FORMAT_MOTOROLA, false, LOAD_PART_SYMBOLS},
      {"LOAD /S /C f", true, 1, FORMAT_MOTOROLA, false, LOAD_PART_ALL},     // both parts named: both
      {"LOAD /SYMBOLX f", true, 0, FORMAT_MOTOROLA, false, LOAD_PART_ALL},  // not a prefix
      {"SAVE /C f 0 1", false, 0, FORMAT_MOTOROLA, false, LOAD_PART_ALL},   // LOAD's only
      {"VERIFY /S f", false, 0, FORMAT_MOTOROLA, false, LOAD_PART_ALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandWords words;
    split_command_words(c.line, words);
    ObjectCommandOptions options;
    EXPECT_EQ(read_format_qualifiers(words.count, words.words.data(), c.allow_fast, options), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(options.format, c.format);
    EXPECT_EQ(options.fast, c.fast);
    EXPECT_EQ(options.parts, c.parts);
  }
}

}  // namespace
