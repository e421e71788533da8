// COVERAGE [/PASS|/UNPASS] [/DETAIL] [name]   what of the events' ranges was accessed
// COVERAGE name = ON|OFF                      tie the events of that name to a unit, or untie them
// COVERAGE /CLEAR                             clear the coverage memory
// COVERAGE /LCOV file [directory]             the line coverage of the sources in
//                                             directory (default ".") as an lcov tracefile
//
// Without a name every event with a unit is listed. /PASS lists only the
// events whose every address was accessed, /UNPASS only the others (the
// last of the two wins); /DETAIL lists the accessed and unaccessed runs
// instead of the percentage. /LCOV writes file (".info" added when it has
// no extension) for genhtml, from the line symbols in the events' ranges.
#include <cstring>
#include <string>
#include <vector>

#include "events/coverage_format.h"
#include "events/coverage_lcov.h"
#include "events/coverage_unit.h"
#include "events/event_commands.h"
#include "events/event_keywords.h"
#include "events/event_select.h"
#include "objfiles/object_lines.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/file_names.h"
#include "shell/qualifiers.h"

namespace {

enum CoverageQualifier : int16_t {
  COV_PASS = 1,
  COV_UNPASS = 2,
  COV_DETAIL = 3,
  COV_CLEAR = 4,
  COV_LCOV = 5
};
// LCOV comes last: no other qualifier begins with L.
const KeywordEntry coverage_qualifiers[] = {{"PASS", 1, COV_PASS},     {"UNPASS", 1, COV_UNPASS},
                                            {"DETAIL", 1, COV_DETAIL}, {"CLEAR", 1, COV_CLEAR},
                                            {"LCOV", 1, COV_LCOV},     {nullptr, 0, 0}};

enum DisplayMode { SHOW_UNPASSED = 0, SHOW_PASSED = 1, SHOW_ALL = 2 };

// The flags are read in pieces of at most this many addresses.
constexpr uint32_t READ_PIECE = 512;

struct ListingOptions {
  DisplayMode mode = SHOW_ALL;
  bool detail = false;
};

// The flags of every address of the event's range; the count accessed.
uint32_t read_event_flags(const SymbolEntry& e, std::vector<uint8_t>& flags) {
  const uint32_t first = e.start_address & 0xFFFF;
  const uint32_t total = e.end_address - e.start_address + 1;
  flags.assign(total, 0);
  uint32_t accessed = 0;
  for (uint32_t done = 0; done < total; done += READ_PIECE) {
    const uint32_t piece = total - done < READ_PIECE ? total - done : READ_PIECE;
    accessed += read_coverage(e.coverage_unit, first + done, piece, flags.data() + done);
  }
  return accessed;
}

// Lists one event; false when the user stopped the output.
bool list_event(const SymbolEntry& e, const ListingOptions& options, bool& header_shown) {
  std::vector<uint8_t> flags;
  const uint32_t accessed = read_event_flags(e, flags);
  const uint32_t total = static_cast<uint32_t>(flags.size());
  const bool passed = accessed == total;
  if ((options.mode == SHOW_PASSED && !passed) || (options.mode == SHOW_UNPASSED && passed)) return true;
  if (!header_shown) {
    if (!put_text(coverage_header(options.detail).c_str())) return false;
    header_shown = true;
  }
  const std::string columns = coverage_event_columns(e);
  if (!options.detail) return put_text((columns + coverage_summary_tail(accessed, total)).c_str()) != 0;
  for (const std::string& line : coverage_detail_lines(columns, e.start_address, e.end_address, flags))
    if (!put_text(line.c_str())) return false;
  return true;
}

int16_t list_coverage(const char* name, const ListingOptions& options) {
  EventList events = events_named(name);
  if (events.empty()) return report_error(ERR_NO_SYMBOL, name);
  EventList covered;
  for (const EventHandle& h : events)
    if (const SymbolEntry* e = event_of(h); e && has_coverage_unit(*e)) covered.push_back(h);
  if (covered.empty()) return report_error(ERR_NOT_COVERAGE, name);
  bool header_shown = false;
  for (const EventHandle& h : covered) {
    const SymbolEntry* e = event_of(h);
    if (e && !list_event(*e, options, header_shown)) break;
  }
  return 1;
}

int16_t set_coverage(char** words) {
  uint8_t on = 0;
  if (!read_keyword(words[2], on_off_keywords, on)) return report_error(ERR_NO_PARAMETER, words[2]);
  const EventList events = events_named(words[0]);
  if (events.empty()) return report_error(ERR_NO_SYMBOL, words[0]);
  int16_t result = 1;
  for (const EventHandle& h : events) {
    SymbolEntry* e = event_of(h);
    if (!e) continue;
    if (!on)
      release_coverage_unit(*e);
    else if (!has_coverage_unit(*e) && !allocate_coverage_unit(*e))
      result = report_error(0);
  }
  return result;
}

// The summary of one source file.
bool show_module(const ModuleLines& m, const std::string& directory) {
  char text[512];
  if (m.source.empty()) {
    std::snprintf(text, sizeof text, "No source file for module \"%.32s\" in \"%.300s\" - left out.\n",
                  m.module.c_str(), directory.c_str());
    return put_text(text) != 0;
  }
  uint32_t hit = 0;
  for (const auto& line : m.lines) hit += line.second ? 1 : 0;
  const uint32_t total = static_cast<uint32_t>(m.lines.size());
  std::snprintf(text, sizeof text, "%-32.300s %5u of %5u lines executed  %s\n", m.shown.c_str(), hit, total,
                coverage_percentage(hit, total).c_str());
  return put_text(text) != 0;
}

// COVERAGE /LCOV file [directory], from words[next].
int16_t export_line_coverage(int16_t count, char** words, int16_t next) {
  if (next >= count || words[next][0] == '\0') return report_error(ERR_SYNTAX);
  std::string file, directory = ".";
  int16_t after = read_file_name(count, words, next, file);
  if (after < count) {
    if (words[after][0] == '\0') return report_error(ERR_SYNTAX);
    after = read_file_name(count, words, after, directory);
  }
  if (after < count) return report_error(ERR_SYNTAX);
  const std::string name = object_file_name(file.c_str(), ".info");
  std::vector<ModuleLines> modules;
  if (!gather_line_coverage(modules)) return report_error(0);
  bool any_source = false;
  for (ModuleLines& m : modules) any_source = find_module_source(directory, m) || any_source;
  if (!any_source) {
    for (const ModuleLines& m : modules)
      if (!show_module(m, directory)) return 1;
    return report_error(ERR_FILE_OPEN);
  }
  if (!write_lcov_file(name, modules)) return report_error(0);
  for (const ModuleLines& m : modules)
    if (!show_module(m, directory)) return 1;
  char text[512];
  std::snprintf(text, sizeof text, "Completed Writing Line Coverage File \"%.400s\"\n", name.c_str());
  put_text(text);
  return 1;
}

}  // namespace

int16_t coverage_command(int16_t count, char** words) {
  QualifierIds qualifiers;
  // A word in double quotes is never a qualifier (the file name of /LCOV).
  const int16_t next =
      read_qualifiers(qualifier_words_end(count, words), words, 1, coverage_qualifiers, qualifiers);
  if (next == 0) return report_qualifier_error(count, words, qualifiers.unknown_at);
  if (qualifiers.has(COV_LCOV)) {
    if (qualifiers.count > 1) return report_error(ERR_SYNTAX);
    return export_line_coverage(count, words, next);
  }
  ListingOptions options;
  for (int i = 0; i < qualifiers.count; ++i) {
    if (qualifiers.ids[i] == COV_PASS) options.mode = SHOW_PASSED;
    if (qualifiers.ids[i] == COV_UNPASS) options.mode = SHOW_UNPASSED;
  }
  options.detail = qualifiers.has(COV_DETAIL);
  const int16_t rest = static_cast<int16_t>(count - next);
  if (qualifiers.has(COV_CLEAR)) {
    if (rest != 0) return report_error(ERR_SYNTAX);
    clear_coverage_memory();
    return 1;
  }
  if (rest == 0) return list_coverage("*", options);
  if (rest == 1) return list_coverage(words[next], options);
  if (rest == 3 && std::strcmp(words[next + 1], "=") == 0) return set_coverage(words + next);
  return report_error(ERR_SYNTAX);
}
