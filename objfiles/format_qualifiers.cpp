#include "objfiles/format_qualifiers.h"

#include <cstring>

#include "shell/errors.h"
#include "shell/keywords.h"

namespace {

constexpr int16_t QUALIFIER_FAST = 3;
constexpr int16_t QUALIFIER_UNKNOWN = 0;

const KeywordEntry kLoadQualifiers[] = {{"INTEL", 1, FORMAT_INTEL},
                                        {"MOTOROLA", 1, FORMAT_MOTOROLA},
                                        {"DUMP", 1, FORMAT_DUMP},
                                        {"FAST", 1, QUALIFIER_FAST},
                                        {nullptr, 0, QUALIFIER_UNKNOWN}};
const KeywordEntry kFormatQualifiers[] = {{"INTEL", 1, FORMAT_INTEL},
                                          {"MOTOROLA", 1, FORMAT_MOTOROLA},
                                          {"DUMP", 1, FORMAT_DUMP},
                                          {nullptr, 0, QUALIFIER_UNKNOWN}};

// A "/" word of the command line is a qualifier; the word splitter cuts at
// every "/", so a word holding a second one came from a quoted host path
// such as "/home/user/prog.abs" and is a file name.
bool is_qualifier_word(const char* word) { return word[0] == '/' && std::strchr(word + 1, '/') == nullptr; }

}  // namespace

int16_t read_format_qualifiers(int16_t count, char** words, bool allow_fast, ObjectCommandOptions& options) {
  options = ObjectCommandOptions{};
  int16_t i = 1;
  for (; i < count && is_qualifier_word(words[i]); ++i) {
    const char* name = words[i] + 1;
    const int16_t id =
        name[0] ? lookup_keyword(name, allow_fast ? kLoadQualifiers : kFormatQualifiers) : QUALIFIER_UNKNOWN;
    if (id == QUALIFIER_UNKNOWN) return format_error(ERR_QUALIFIER, name);
    if (id == QUALIFIER_FAST)
      options.fast = true;
    else
      options.format = static_cast<uint16_t>(id);
  }
  options.first_argument = i;
  return 1;
}
