/*
 * Turns the leading slash words of an object file command into its options. A keyword table chosen
 * by allow_fast decides which words are accepted; the shared scanner gathers the matched ids, and
 * one pass over them in order fills the fields, so a later format overwrites an earlier one.
 */
#include "objfiles/format_qualifiers.h"

#include "shell/file_names.h"
#include "shell/keywords.h"
#include "shell/qualifiers.h"

namespace {

// These ids are matched in the same list as FORMAT_INTEL 1, FORMAT_MOTOROLA 2 and FORMAT_DUMP 8,
// so they must differ from those values.
constexpr int16_t QUALIFIER_FAST = 3;
constexpr int16_t QUALIFIER_CODE = 4;
constexpr int16_t QUALIFIER_SYMBOLS = 5;
constexpr int16_t QUALIFIER_UNKNOWN = 0;

const KeywordEntry load_qualifiers[] = {{"INTEL", 1, FORMAT_INTEL},     {"MOTOROLA", 1, FORMAT_MOTOROLA},
                                        {"DUMP", 1, FORMAT_DUMP},       {"FAST", 1, QUALIFIER_FAST},
                                        {"CODE", 1, QUALIFIER_CODE},    {"SYMBOLS", 1, QUALIFIER_SYMBOLS},
                                        {nullptr, 0, QUALIFIER_UNKNOWN}};
const KeywordEntry format_qualifiers[] = {{"INTEL", 1, FORMAT_INTEL},
                                          {"MOTOROLA", 1, FORMAT_MOTOROLA},
                                          {"DUMP", 1, FORMAT_DUMP},
                                          {nullptr, 0, QUALIFIER_UNKNOWN}};

}  // namespace

int16_t read_format_qualifiers(int16_t count, char** words, bool allow_fast, ObjectCommandOptions& options) {
  options = ObjectCommandOptions{};
  QualifierIds found;
  const int16_t next = read_qualifiers(qualifier_words_end(count, words), words, 1,
                                       allow_fast ? load_qualifiers : format_qualifiers, found);
  if (next == 0) {
    options.unknown_at = found.unknown_at;
    return 0;
  }
  uint8_t parts = 0;
  for (int i = 0; i < found.count; ++i) {
    if (found.ids[i] == QUALIFIER_FAST)
      options.fast = true;
    else if (found.ids[i] == QUALIFIER_CODE)
      parts |= LOAD_PART_CODE;
    else if (found.ids[i] == QUALIFIER_SYMBOLS)
      parts |= LOAD_PART_SYMBOLS;
    else
      options.format = static_cast<uint16_t>(found.ids[i]);
  }
  // Collected apart from the default of 3: /CODE alone gives 1, both give 3, neither keeps
  // LOAD_PART_ALL.
  if (parts != 0) options.parts = parts;
  options.first_argument = next;
  return 1;
}
