/*
 * Turns a run of "/" words into ids from the calling command's table. The run ends at the first
 * other word, including a path with a second "/", and an unknown name stops the reading with an
 * error.
 */
#include "shell/qualifiers.h"

#include <cstring>

#include "shell/errors.h"

namespace {

// The id a table gives for a word it does not know: its end entry's.
int16_t no_match_id(const KeywordEntry* table) {
  while (table->name) ++table;
  return table->id;
}

}  // namespace

bool QualifierIds::has(int16_t id) const {
  for (int i = 0; i < count; ++i)
    if (ids[i] == id) return true;
  return false;
}

bool is_qualifier_word(const char* word) { return word[0] == '/' && std::strchr(word + 1, '/') == nullptr; }

int16_t read_qualifiers(int16_t count, char** words, int16_t first, const KeywordEntry* table,
                        QualifierIds& found) {
  found = QualifierIds{};
  const int16_t unknown = no_match_id(table);
  int16_t i = first;
  for (; i < count && is_qualifier_word(words[i]); ++i) {
    const char* name = words[i] + 1;
    // A bare "/" has no name to look up and counts as unknown.
    const int16_t id = name[0] ? lookup_keyword(name, table) : unknown;
    if (id == unknown) {
      found.unknown_at = i;
      return format_error(ERR_QUALIFIER, name);
    }
    // Ids beyond the array's size are dropped, but their words are still passed over.
    if (found.count < static_cast<int>(found.ids.size())) found.ids[found.count++] = id;
  }
  return i;
}
