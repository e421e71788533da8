// The blocks of batch files and macros:
//   IF expression ... [ELSE ...] ENDI
//   WHILE expression ... ENDW        runs while the expression is nonzero
//   REPEAT expression ... ENDR       runs the body n times (n 0: for ever)
//   LOOPOUT                          leaves the innermost WHILE or REPEAT
//
// A block is pushed on the level's block stack with the place of its
// opening line. ENDW and ENDR go back to that line and set the loop-back
// flag, so the WHILE (REPEAT) line knows it runs again rather than being
// entered; when the loop ends, the level goes on just after the ENDW (ENDR)
// line that sent it back. A false IF, a WHILE false at entry and LOOPOUT
// skip lines to the matching closing word, counting the nested ones.
//
// Typed at the keyboard there is no file to skip in or go back to: the
// commands say "KEV : Command error." and do nothing.
#include "language/control_flow.h"
#include "language/expression_report.h"
#include "language/language_commands.h"
#include "language/level_tables.h"
#include "shell/errors.h"

namespace {

BlockStack& blocks() { return current_tables().blocks; }

BlockEntry& innermost() { return blocks().entry[static_cast<size_t>(blocks().depth - 1)]; }

bool push_block(int16_t kind, int32_t repeat_count = 0) {
  BlockStack& b = blocks();
  if (b.depth >= BLOCK_DEPTH_MAX) {
    control_error(CTRL_NEST_OVERFLOW);
    return false;
  }
  BlockEntry& e = b.entry[static_cast<size_t>(b.depth)];
  e.position = line_start_position();
  e.kind = kind;
  e.repeat_count = repeat_count;
  ++b.depth;
  return true;
}

void pop_block() {
  if (blocks().depth > 0) --blocks().depth;
}

// The next line to skip, or false after showing why there is none.
bool next_skipped(std::string& line) {
  int16_t read = read_skipped_line(line);
  if (read == SOURCE_LINE) return true;
  control_error(read == SOURCE_END ? CTRL_NEST : CTRL_BATCH_READ);
  return false;
}

// Skips to the ENDI that closes the running IF part and pops its block.
int16_t skip_else_part() {
  int depth = 0;
  std::string line;
  while (next_skipped(line)) {
    if (line_opens_with(line, "IF")) {
      ++depth;
    } else if (line_closes_with(line, "ENDI")) {
      if (depth == 0) {
        pop_block();
        return 1;
      }
      --depth;
    }
  }
  return 0;
}

// Skips to the closing word that matches the innermost loop (counting the
// nested loops of the same kind) and pops its block.
int16_t skip_loop(const char* open_word, const char* close_word) {
  int depth = 0;
  std::string line;
  while (next_skipped(line)) {
    if (line_opens_with(line, open_word)) {
      ++depth;
    } else if (line_closes_with(line, close_word)) {
      if (depth == 0) {
        pop_block();
        return 1;
      }
      --depth;
    }
  }
  return 0;
}

// A false IF: skips to its ENDI (nothing pushed), or to its ELSE, whose
// lines then run as an IF block closed by the ENDI.
int16_t skip_false_part() {
  int depth = 0;
  std::string line;
  while (next_skipped(line)) {
    if (line_opens_with(line, "IF")) {
      ++depth;
    } else if (line_closes_with(line, "ENDI")) {
      if (depth == 0) return 1;
      --depth;
    } else if (depth == 0 && line_closes_with(line, "ELSE")) {
      return push_block(BLOCK_IF) ? 1 : 0;
    }
  }
  return 0;
}

// Continues after the last ENDW/ENDR and drops the loop's block.
int16_t leave_loop() {
  if (!seek_source(blocks().resume)) {
    control_error(CTRL_BATCH_READ);
    return 0;
  }
  pop_block();
  blocks().loop_back = 0;
  return 1;
}

// ENDW, ENDR: back to the opening line of the innermost block.
int16_t loop_end(int16_t kind) {
  if (!command_file_level()) return 0;
  BlockStack& b = blocks();
  if (b.depth == 0 || innermost().kind != kind) {
    control_error(CTRL_NEST);
    return 0;
  }
  b.resume = next_line_position();
  if (!seek_source(innermost().position)) {
    control_error(CTRL_BATCH_READ);
    return 0;
  }
  b.loop_back = 1;
  return 1;
}

// True when the loop-back flag says the opening line runs again.
bool looping_back() { return blocks().loop_back != 0 && blocks().depth > 0; }

}  // namespace

bool command_file_level() {
  if (level_is_command_file()) return true;
  host_error(HERR_TAG, HERR_COMMAND);
  return false;
}

int16_t if_host_command(const char* text) {
  if (!command_file_level()) return 0;
  int32_t value = 0;
  if (!evaluate_or_report(text, value)) return 0;
  if (value != 0) return push_block(BLOCK_IF) ? 1 : 0;
  return skip_false_part();
}

int16_t else_host_command(const char*) {
  if (!command_file_level()) return 0;
  return skip_else_part();
}

int16_t endi_host_command(const char*) {
  if (!command_file_level()) return 0;
  if (blocks().depth == 0) {
    control_error(CTRL_NEST);
    return 0;
  }
  pop_block();
  return 1;
}

int16_t while_host_command(const char* text) {
  if (!command_file_level()) return 0;
  const bool again = looping_back();
  int32_t value = 0;
  if (!evaluate_or_report(text, value)) {
    // A condition that fails on a later pass ends the loop; otherwise its
    // body would run again and again, each pass showing the same error.
    if (again) leave_loop();
    return 0;
  }
  if (!again && !push_block(BLOCK_WHILE)) return 0;
  if (value != 0) {
    blocks().loop_back = 0;
    return 1;
  }
  if (!again) return skip_loop("WHILE", "ENDW");
  return leave_loop();
}

int16_t endw_host_command(const char*) { return loop_end(BLOCK_WHILE); }

int16_t repeat_host_command(const char* text) {
  if (!command_file_level()) return 0;
  if (!looping_back()) {
    blocks().loop_back = 0;
    int32_t count = 0;
    if (!evaluate_or_report(text, count)) return 0;
    return push_block(BLOCK_REPEAT, count) ? 1 : 0;
  }
  BlockEntry& e = innermost();
  const uint16_t low = static_cast<uint16_t>(static_cast<uint32_t>(e.repeat_count) & 0xFFFFu);
  if (low == 1) return leave_loop();
  // A count of 0 repeats without end and is never counted down.
  if (low != 0) e.repeat_count = static_cast<int32_t>(static_cast<uint32_t>(e.repeat_count) - 1u);
  blocks().loop_back = 0;
  return 1;
}

int16_t endr_host_command(const char*) { return loop_end(BLOCK_REPEAT); }

int16_t loopout_host_command(const char*) {
  if (!command_file_level()) return 0;
  while (blocks().depth > 0) {
    switch (innermost().kind) {
      case BLOCK_IF: pop_block(); continue;
      case BLOCK_WHILE: return skip_loop("WHILE", "ENDW");
      case BLOCK_REPEAT: return skip_loop("REPEAT", "ENDR");
      default: control_error(CTRL_UNKNOWN_ITEM); return 0;
    }
  }
  control_error(CTRL_NEST);
  return 0;
}
