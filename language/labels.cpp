// Labels and GOTO.
//   :name       a label line (the colon in column 1 of the line's text)
//   GOTO name   continues just after the label line of that name
//
// A label is registered when its line runs or when a GOTO scanning forward
// passes it, with the place just after the line; a later GOTO to it jumps
// straight there, backwards too. A name not yet seen is searched from the
// current place to the end of the source. Names compare exactly (case
// counts), without blanks around them, and hold at most 9 characters.
// GOTO leaves the block stack alone: blocks opened before the jump stay open.
#include <cstring>
#include <string>

#include "language/control_flow.h"
#include "language/language_commands.h"
#include "language/level_tables.h"
#include "shell/errors.h"

namespace {

LabelTable& labels() { return current_tables().labels; }

std::string label_name(const char* text) {
  std::string name = text ? text : "";
  size_t end = name.find_last_not_of(" \t");
  if (end == std::string::npos) return {};
  size_t begin = name.find_first_not_of(" \t");
  return name.substr(begin, end + 1 - begin);
}

const LabelEntry* find_label(const std::string& name) {
  const LabelTable& t = labels();
  for (int16_t i = 0; i < t.count; ++i) {
    const LabelEntry& e = t.entry[static_cast<size_t>(i)];
    if (name == e.name.data()) return &e;
  }
  return nullptr;
}

// Registers a label (its name at most 9 characters) at `after`. False after
// "CTRL : Label maximum error." when the table is full, known name or not.
bool register_label(const std::string& name, const ScriptPosition& after) {
  LabelTable& t = labels();
  if (t.count >= LABELS_MAX) {
    control_error(CTRL_LABEL_MAXIMUM);
    return false;
  }
  if (find_label(name)) return true;
  LabelEntry& e = t.entry[static_cast<size_t>(t.count++)];
  e.name.fill('\0');
  std::memcpy(e.name.data(), name.data(), name.size());
  e.position = after;
  return true;
}

bool usable_name(const std::string& name) { return !name.empty() && name.size() <= LABEL_NAME_MAX; }

// Reads on from the current place, registering the labels passed, until
// the label `name`. False after the message when the source runs out.
int16_t scan_for_label(const std::string& name) {
  std::string line;
  for (;;) {
    int16_t read = read_skipped_line(line);
    if (read != SOURCE_LINE) {
      control_error(read == SOURCE_END ? CTRL_LABEL_NOT_FOUND : CTRL_BATCH_READ);
      return 0;
    }
    if (line.empty() || line[0] != ':') continue;
    std::string found = label_name(line.c_str() + 1);
    if (!usable_name(found)) continue;
    register_label(found, next_line_position());
    if (found == name) return 1;
  }
}

}  // namespace

int16_t label_host_command(const char* text) {
  if (!command_file_level()) return 0;
  std::string name = label_name(text);
  if (name.empty()) return 1;  // a lone ":" names nothing
  if (name.size() > LABEL_NAME_MAX) {
    control_error(CTRL_UNKNOWN_ITEM);
    return 0;
  }
  return register_label(name, next_line_position()) ? 1 : 0;
}

int16_t goto_host_command(const char* text) {
  if (!command_file_level()) return 0;
  std::string name = label_name(text);
  if (name.empty()) {
    host_error(HERR_TAG, HERR_COMMAND_PARAMETER);
    return 0;
  }
  if (name.size() > LABEL_NAME_MAX) {
    control_error(CTRL_UNKNOWN_ITEM);
    return 0;
  }
  if (const LabelEntry* e = find_label(name)) {
    if (seek_source(e->position)) return 1;
    control_error(CTRL_BATCH_READ);
    return 0;
  }
  return scan_for_label(name);
}
