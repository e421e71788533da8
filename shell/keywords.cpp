/*
 * Matches typed commands against two tables and turns ids back into names. lookup_keyword takes a
 * single word and uses each entry's minimum length, while lookup_host_command takes a whole line,
 * finds the end of the word itself and reads the shortest form from the capitals in the name. Both
 * ignore letter case and settle on the first entry that fits.
 */
#include "shell/keywords.h"

#include <cstring>

namespace {

// Folds a to z only, whatever the locale, and unlike toupper is well defined for negative char
// values.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

// Table order matters: a word is given to the first entry it abbreviates, so
// D reaches DUMP only because DISASSEMBLE needs two letters.
const KeywordEntry ice_command_table[] = {
    {"ASSEMBLE", 1, ICE_ASSEMBLE},
    {"BREAK", 1, ICE_BREAK},
    {"CLOCK", 2, ICE_CLOCK},
    {"COMPARE", 2, ICE_COMPARE},
    {"COVERAGE", 3, ICE_COVERAGE},
    {"DISASSEMBLE", 2, ICE_DISASSEMBLE},
    {"DUMP", 1, ICE_DUMP},
    {"EDELETE", 2, ICE_EDELETE},
    {"EMSELECT", 3, ICE_EMSELECT},
    {"ESAVE", 3, ICE_ESAVE},
    {"ESHOW", 2, ICE_ESHOW},
    {"EVENT", 2, ICE_EVENT},
    {"EXAMINE", 1, ICE_EXAMINE},
    {"FILL", 1, ICE_FILL},
    {"GO", 1, ICE_GO},
    {"HISTORY", 1, ICE_HISTORY},
    {"IDENTIFICATION", 1, ICE_IDENTIFICATION},
    {"ICERESET", 6, ICE_ICERESET},
    {"LOAD", 1, ICE_LOAD},
    {"MAP", 2, ICE_MAP},
    {"MOVE", 1, ICE_MOVE},
    {"ONBREAK", 2, ICE_ONBREAK},
    {"PERFORMANCE", 2, ICE_PERFORMANCE},
    {"PIN", 2, ICE_PIN},
    {"REGISTER", 1, ICE_REGISTER},
    {"RESET", 3, ICE_RESET},
    {"SAVE", 2, ICE_SAVE},
    {"SCOPE", 2, ICE_SCOPE},
    {"SEARCH", 2, ICE_SEARCH},
    {"STEP", 1, ICE_STEP},
    {"STOP", 3, ICE_STOP},
    {"STUB", 3, ICE_STUB},
    {"TRIGGER", 3, ICE_TRIGGER},
    {"VERIFY", 2, ICE_VERIFY},
    {"VIEW", 1, ICE_VIEW},
    {"$$IODIRECT", 10, ICE_IODIRECT_RAW},
    {"$$CLOCK", 4, ICE_CLOCK_RAW},
    {"$$ESHOW", 4, ICE_ESHOW_RAW},
    {"$$EMSELECT", 4, ICE_EMSELECT_RAW},
    {"$$PIN", 4, ICE_PIN_RAW},
    {"$$REGISTER", 3, ICE_REGISTER_RAW},
    {nullptr, 0, ICE_NONE},
};

// Capitals are required and the lower-case tail may be cut anywhere: BAtch accepts BA, BAT and
// BATCH, but not B. Scans stop at id 0, so the closing entry must carry it and no other entry may.
const HostKeywordEntry host_command_table[] = {
    {"SYMlen", HOST_SYMLEN, 1},
    {"MODlen", HOST_MODLEN, 1},
    {"BAtch", HOST_BATCH, -1},
    {"Journal", HOST_JOURNAL, -1},
    {"LOG", HOST_LOG, -1},
    {"NOLog", HOST_NOLOG, 0},
    {"NOJournal", HOST_NOJOURNAL, 0},
    {"PRompt", HOST_PROMPT, 1},
    {"HElp", HOST_HELP, 1},
    {"DISPlay", HOST_DISPLAY, 1},
    {"SHEll", HOST_SHELL, 0},
    {"Key", HOST_KEY, -1},
    {"FNkey", HOST_FNKEY, 1},
    {"Calculation", HOST_CALCULATION, -1},
    {"EXECute", HOST_EXECUTE, -1},
    {"MACro", HOST_MACRO, 1},
    {"MShow", HOST_MSHOW, 1},
    {"MLoad", HOST_MLOAD, -1},
    {"MSAve", HOST_MSAVE, -1},
    {"MDelete", HOST_MDELETE, 1},
    {"PAuse", HOST_PAUSE, 0},
    {"REM", HOST_REM, -1},
    {"CGET", HOST_CGET, -1},
    {"CPUT", HOST_CPUT, -1},
    {"OPEN", HOST_OPEN, -1},
    {"CLOSE", HOST_CLOSE, 1},
    {"PUT", HOST_PUT, 2},
    {"GET", HOST_GET, 2},
    {"EOF", HOST_EOF, 1},
    {"TOASC", HOST_TOASC, -1},
    {"TOBIN", HOST_TOBIN, -1},
    {"ECho", HOST_ECHO, 1},
    {"IF", HOST_IF, -1},
    {"WHILE", HOST_WHILE, -1},
    {"REPEAT", HOST_REPEAT, -1},
    {"ENDI", HOST_ENDI, 0},
    {"ENDW", HOST_ENDW, 0},
    {"ENDR", HOST_ENDR, 0},
    {"EXIT", HOST_EXIT, -1},
    {":", HOST_LABEL, 0},
    {"GOTO", HOST_GOTO, 1},
    {"ELSE", HOST_ELSE, 0},
    {"LET", HOST_LET, -1},
    {"LOOPOUT", HOST_LOOPOUT, 0},
    {"BEEP", HOST_BEEP, 1},
    {"CLS", HOST_CLS, 0},
    {"WAIT", HOST_WAIT, 1},
    {"Quit", HOST_QUIT, 0},
    {"DEFModule", HOST_DEFMODULE, 1},
    {"$$WREF", HOST_WREF, 0},
    {"$$PROMPT", HOST_PROMPT_RAW, 0},
    {"FOrce", HOST_FORCE, 1},
    {"GDBserver", HOST_GDBSERVER, 1},
    {"", HOST_NONE, -1},
};

int16_t lookup_keyword(const char* word, const KeywordEntry* table) {
  const KeywordEntry* e = table;
  for (; e->name != nullptr; ++e) {
    int n = 0;
    while (word[n] != '\0' && e->name[n] != '\0' && upper(word[n]) == e->name[n]) ++n;
    // The whole word must be used up and be long enough. "S" passes over SAVE, SCOPE and SEARCH,
    // which need two letters, and gets STEP; "STO" fails on STEP at the O and gets STOP.
    if (word[n] == '\0' && n >= e->minimum) return e->id;
  }
  // The scan stopped on the closing entry, whose id is the answer for no match: ICE_NONE in
  // ice_command_table.
  return e->id;
}

void lookup_host_command(const char* line, const HostKeywordEntry* table, int16_t& id,
                         int16_t& argument_count) {
  while (*line == ' ' || *line == '\t') ++line;
  // Handled before the table because label text may follow at once: in ":loop" the l is no
  // delimiter, so the ":" entry would not match.
  if (*line == ':') {
    id = HOST_LABEL;
    argument_count = 0;
    return;
  }
  for (const HostKeywordEntry* e = table; e->id != 0; ++e) {
    int n = 0;
    while (line[n] != '\0' && e->name[n] != '\0' && upper(line[n]) == upper(e->name[n])) ++n;
    char next = line[n];
    bool ended = next == ' ' || next == '\t' || next == '/' || next == ';' || next == '\0';
    // The name must be complete or stand at a lower-case letter. "MS" stops at the h of MShow and
    // matches; "MSA" does not end there and goes on to MSAve.
    if (ended && n > 0 && (e->name[n] == '\0' || is_lower(e->name[n]))) {
      id = e->id;
      argument_count = e->argument_count;
      return;
    }
  }
  // argument_count is not written on this path, so check the id before using it.
  id = HOST_NONE;
}

// ICE_NONE and unknown ids give null, so test the result before printing it.
const char* ice_command_name(int16_t id) {
  for (const KeywordEntry* e = ice_command_table; e->name; ++e) {
    if (e->id == id) return e->name;
  }
  return nullptr;
}

// The name keeps the table's mixed case, such as BAtch, and points to static text that must not be
// freed.
const char* host_command_name(int16_t id) {
  for (const HostKeywordEntry* e = host_command_table; e->id != 0; ++e) {
    if (e->id == id) return e->name;
  }
  return nullptr;
}
