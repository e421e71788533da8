#include "shell/levels.h"

#include "shell/console.h"
#include "shell/errors.h"
#include "shell/hooks.h"
#include "shell/keys.h"
#include "shell/main_loop.h"
#include "shell/state.h"
#include "shell/tokenizer.h"

SourceStack sources;

namespace {

// A guard against an argument that names a parameter itself ("%1" passed as
// %1) and would be replaced for ever.
constexpr int MAX_PARAMETER_REPLACEMENTS = 100;

bool at_level_limit() { return sources.current >= MAX_SOURCE_LEVEL; }

void push_level(int16_t kind, const std::string& prompt_name) {
  ++sources.current;
  SourceLevel& lvl = sources.level[static_cast<size_t>(sources.current)];
  lvl.kind = kind;
  lvl.saved_echo_mode = shell.echo_mode;
  lvl.saved_prompt = shell.prompt_name;
  assign_bounded(shell.prompt_name, prompt_name, PROMPT_NAME_MAX);
  hook_level_entered(sources.current);
}

void pop_level() {
  SourceLevel& lvl = sources.level[static_cast<size_t>(sources.current)];
  shell.echo_mode = lvl.saved_echo_mode;
  shell.prompt_name = lvl.saved_prompt;
  lvl = SourceLevel{};
  --sources.current;
}

// Closes the batch file of the current batch depth and drops it.
void close_current_batch_file() {
  FILE*& f = sources.batch_file[static_cast<size_t>(sources.batch_depth)];
  FILE* file = f;
  f = nullptr;
  if (file && std::fclose(file) != 0) host_error(HERR_TAG, HERR_FILE_CLOSE);
}

void show_level_prompt() {
  std::string prompt = shell.prompt_name + (hook_is_running() ? "+>" : ">");
  show_prompt(prompt.c_str());
}

// ESC (or a Ctrl-C that was not confirmed) while batch files or macros run
// ends them all, as Ctrl-T does.
bool handle_abort() {
  if (!shell.abort_flag) return false;
  shell.abort_flag = false;
  abort_command_sources();
  return true;
}

// The stop report of the board, if the user program stopped since the last
// look; a command text (stub, ONBREAK) runs in place of the next line.
bool handle_break() {
  std::string command, report;
  if (!hook_poll_break(command, report)) return false;
  if (!report.empty()) show_messagef("%s", report.c_str());
  flush_output(1);
  if (!command.empty()) {
    assign_bounded(shell.command_line, command, COMMAND_LINE_MAX);
    execute_line();
  }
  return true;
}

}  // namespace

int16_t current_level_kind() { return sources.level[static_cast<size_t>(sources.current)].kind; }

int16_t push_batch_level(FILE* file, const std::string& prompt_name) {
  if (sources.batch_depth >= MAX_BATCH_DEPTH || at_level_limit()) {
    host_message("Maximum nesting of batchfiles", "reached.");
    return 0;
  }
  push_level(LEVEL_BATCH, prompt_name);
  ++sources.batch_depth;
  sources.batch_file[static_cast<size_t>(sources.batch_depth)] = file;
  return 1;
}

int16_t push_macro_level(const std::string& name, const std::string& body, const std::string* arguments,
                         int argument_count) {
  if (sources.macro_depth >= MAX_MACRO_DEPTH || at_level_limit()) {
    host_message("Maximum nesting of macros", "reached.");
    return 0;
  }
  std::string upper = name;
  upper_case(upper);
  push_level(LEVEL_MACRO, upper);
  ++sources.macro_depth;
  MacroRun& m = sources.macro[static_cast<size_t>(sources.macro_depth)];
  m = MacroRun{};
  m.name = upper;
  m.body = body;
  for (int i = 0; i < argument_count && i < MACRO_ARGUMENTS; ++i) {
    m.arguments[static_cast<size_t>(i)] = arguments[i];
  }
  return 1;
}

bool read_batch_line(std::string& line) {
  line.clear();
  FILE* f = sources.batch_file[static_cast<size_t>(sources.batch_depth)];
  if (!f) return false;
  long offset = std::ftell(f);
  sources.line_start_offset = offset < 0 ? 0 : static_cast<uint32_t>(offset);
  sources.line_cut = false;
  bool any = false;
  bool ended = false;
  while (line.size() < BATCH_LINE_MAX) {
    int c = std::fgetc(f);
    if (c == EOF) {
      ended = true;
      break;
    }
    any = true;
    if (c == '\0') continue;  // a NUL would cut the line short later on
    line += static_cast<char>(c);
    if (c == '\n') {
      ended = true;
      break;
    }
  }
  if (!ended) {
    // A CR LF or CR at the limit still ends the line where it stands.
    int c = std::fgetc(f);
    if (c == '\n' || c == EOF) return any;
    if (line.back() == '\r' && c != '\n') {
      std::ungetc(c, f);
      return any;
    }
    sources.line_cut = true;
    while (c != '\n' && c != EOF) c = std::fgetc(f);
  }
  return any;
}

void end_batch_level() {
  close_current_batch_file();
  if (shell.echo_mode == ECHO_ON || shell.echo_mode == ECHO_LOG) {
    show_messagef("Batch file %s completed.\n", shell.prompt_name.c_str());
  }
  pop_level();
  --sources.batch_depth;
}

void end_macro_level() {
  if (shell.echo_mode == ECHO_ON) show_messagef("\nMacro %s completed.\n", shell.prompt_name.c_str());
  sources.macro[static_cast<size_t>(sources.macro_depth)] = MacroRun{};
  pop_level();
  --sources.macro_depth;
}

void abort_all_levels() {
  if (sources.current > 0) note_failure_shown();  // a script that was stopped did not pass
  while (sources.current > 0) {
    const int16_t kind = current_level_kind();
    const bool was_on = shell.echo_mode == ECHO_ON;
    const std::string name = shell.prompt_name;
    if (kind == LEVEL_BATCH) {
      close_current_batch_file();
      pop_level();
      --sources.batch_depth;
      show_messagef("%sBatch file %s aborted.\n", was_on ? "" : "\n", name.c_str());
    } else {
      sources.macro[static_cast<size_t>(sources.macro_depth)] = MacroRun{};
      pop_level();
      --sources.macro_depth;
      show_messagef("%sMacro command %s aborted.\n", was_on ? "" : "\n", name.c_str());
    }
  }
}

void strip_line_controls(std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    if (c != '\r' && c != '\n' && c != 0x1A) out += c;
  }
  line.swap(out);
}

void run_batch_step() {
  if (handle_abort() || handle_break()) return;
  std::string line;
  if (!read_batch_line(line)) {
    end_batch_level();
    return;
  }
  if ((shell.echo_mode == ECHO_ON || shell.echo_mode == ECHO_LOG) && echo_mode_line(line) < 0) {
    show_level_prompt();
  }
  strip_line_controls(line);
  if (sources.line_cut) {
    // Run in pieces, the tail of a long line (a long REM) would be a command.
    if (shell.echo_mode == ECHO_ON) show_messagef("%s\n", line.c_str());
    host_error(HERR_TAG, HERR_SIZE_OVER);
    return;
  }
  prepare_source_line(line);
}

bool substitute_macro_parameters(std::string& line, const MacroRun& macro) {
  int replacements = 0;
  size_t i = 0;
  bool single = false;
  bool dbl = false;
  while (i < line.size()) {
    char c = line[i];
    if (c == '\'' && !dbl) {
      single = !single;
    } else if (c == '"' && !single) {
      dbl = !dbl;
    } else if (c == '%' && !single && !dbl) {
      auto digit_at = [&](size_t k) { return k < line.size() && is_digit(line[k]); };
      int number = 0;
      size_t length = 0;
      if (digit_at(i + 1) && line[i + 1] == '1' && digit_at(i + 2) && line[i + 2] == '0' &&
          !digit_at(i + 3)) {
        number = 10;
        length = 3;
      } else if (digit_at(i + 1) && line[i + 1] != '0' && !digit_at(i + 2)) {
        number = line[i + 1] - '0';
        length = 2;
      }
      if (length > 0) {
        line.replace(i, length, macro.arguments[static_cast<size_t>(number - 1)]);
        if (++replacements > MAX_PARAMETER_REPLACEMENTS || line.size() > COMMAND_LINE_MAX) {
          return false;
        }
        // The scan starts again at the beginning of the line.
        i = 0;
        single = dbl = false;
        continue;
      }
      // Any other % sign is no parameter: it stays, and the scan goes on.
    }
    ++i;
  }
  return true;
}

void run_macro_step() {
  if (handle_abort() || handle_break()) return;
  MacroRun& m = sources.macro[static_cast<size_t>(sources.macro_depth)];
  if (m.read_position >= m.body.size()) {
    end_macro_level();
    return;
  }
  sources.line_start_position = m.read_position;
  std::string line;
  while (m.read_position < m.body.size() && line.size() < MACRO_LINE_MAX) {
    char c = m.body[m.read_position++];
    line += c;
    if (c == '\r') break;
  }
  if (!substitute_macro_parameters(line, m)) {
    host_error(HERR_TAG, HERR_SIZE_OVER);
    return;
  }
  strip_line_controls(line);
  prepare_source_line(line);
}

void reset_levels() {
  for (FILE*& f : sources.batch_file) {
    if (f) std::fclose(f);
    f = nullptr;
  }
  sources = SourceStack{};
}
