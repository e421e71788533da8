// The source levels: level 0 is the keyboard, levels 1 to 10 are the batch
// files and macros running, in call order. Each level remembers the echo
// mode and prompt name of its caller and gets them back when it ends.
//
// The BAtch command and the macro call push levels; the main loop reads one
// line per turn from the innermost level (batch step, macro step); end of
// file, end of body and Ctrl-T (or ESC while they run) pop them.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

enum LevelKind : int16_t { LEVEL_KEYBOARD = 0, LEVEL_BATCH = 1, LEVEL_MACRO = 2 };

constexpr int16_t MAX_SOURCE_LEVEL = 10;
constexpr int16_t MAX_BATCH_DEPTH = 10;
constexpr int16_t MAX_MACRO_DEPTH = 10;
constexpr int16_t GLOBAL_VARIABLE_BANK = 11;  // per-level tables have 12 rows
constexpr int MACRO_ARGUMENTS = 10;
constexpr size_t BATCH_LINE_MAX = 254;  // a longer line is refused, never split
constexpr size_t MACRO_LINE_MAX = 255;

struct SourceLevel {
  int16_t kind = LEVEL_KEYBOARD;
  int16_t saved_echo_mode = 0;
  std::string saved_prompt;  // the caller's prompt name
};

// A macro being run: its text and the arguments of the call.
struct MacroRun {
  std::string name;
  std::string body;  // lines end with CR
  size_t read_position = 0;
  std::array<std::string, MACRO_ARGUMENTS> arguments;
};

struct SourceStack {
  int16_t current = 0;
  std::array<SourceLevel, GLOBAL_VARIABLE_BANK + 1> level;
  int16_t batch_depth = 0;
  std::array<FILE*, MAX_BATCH_DEPTH + 1> batch_file{};  // indexed by batch depth
  int16_t macro_depth = 0;
  std::array<MacroRun, MAX_MACRO_DEPTH + 1> macro;  // indexed by macro depth
  // Where the last line read started: file offset or position in the body.
  uint32_t line_start_offset = 0;
  size_t line_start_position = 0;
  // The last batch line read was longer than BATCH_LINE_MAX: it holds its
  // first BATCH_LINE_MAX characters and the rest of it was passed over.
  bool line_cut = false;
};
extern SourceStack sources;

int16_t current_level_kind();

// Starts a batch level reading `file` (opened "rb"); the prompt name becomes
// `prompt_name`. Refused with "Maximum nesting of batchfiles reached." when
// 10 batch files (or 10 levels) are running; the file is then left to the
// caller. Returns 1 on success.
int16_t push_batch_level(FILE* file, const std::string& prompt_name);
// Starts a macro level. Refused with "Maximum nesting of macros reached."
// Returns 1 on success.
int16_t push_macro_level(const std::string& name, const std::string& body, const std::string* arguments,
                         int argument_count);

// Reads the next line of the current batch file (at most 254 characters, the
// line end kept), noting where it started. A longer line keeps its first 254
// characters, the rest of it up to its line end is passed over, and
// sources.line_cut is set: such a line is refused, never run in pieces.
// False at end of file.
bool read_batch_line(std::string& line);
// Ends the current batch level at end of file ("Batch file %s completed.").
void end_batch_level();
// Ends the current macro level at end of body ("Macro %s completed.").
void end_macro_level();
// Ctrl-T (and ESC seen by the batch or macro step): ends every level above
// the keyboard, innermost first, with the "aborted" messages.
void abort_all_levels();

// One turn of the main loop at a batch level / a macro level.
void run_batch_step();
void run_macro_step();

// Replaces the macro parameters %1..%10 outside quotes by the arguments.
// False (line unusable) when the result grows past a command line or the
// replacements do not come to an end.
bool substitute_macro_parameters(std::string& line, const MacroRun& macro);

// Removes every CR, LF and Ctrl-Z.
void strip_line_controls(std::string& line);

// Closes every batch file and empties the stack (quit, tests).
void reset_levels();
