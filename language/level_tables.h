// The tables each source level keeps for its control flow: the stack of
// open IF, WHILE and REPEAT blocks and the labels seen so far. They exist
// for levels 0 to 10 and start empty whenever a batch file or macro starts
// on a level (hook_level_entered); a level's blocks and labels vanish with
// it, without a message.
#pragma once
#include <array>
#include <cstdint>

#include "language/source_lines.h"
#include "shell/levels.h"

constexpr int16_t BLOCK_DEPTH_MAX = 16;
constexpr int16_t LABELS_MAX = 20;
constexpr size_t LABEL_NAME_MAX = 9;  // 10 bytes with the terminator

enum BlockKind : int16_t { BLOCK_IF = 10, BLOCK_WHILE = 14, BLOCK_REPEAT = 16 };

struct BlockEntry {
  ScriptPosition position;   // the opening line
  int16_t kind = BLOCK_IF;   // an ELSE part runs as an IF block too
  int32_t repeat_count = 0;  // REPEAT only
};

struct BlockStack {
  int16_t depth = 0;      // open blocks, 0 to 16, used bottom up
  int16_t loop_back = 0;  // 1 between an ENDW/ENDR and the rerun of its opening line
  std::array<BlockEntry, BLOCK_DEPTH_MAX> entry;
  ScriptPosition resume;  // just after the last ENDW or ENDR run: where a finished loop goes on
};

struct LabelEntry {
  std::array<char, LABEL_NAME_MAX + 1> name{};
  ScriptPosition position;  // just after the label line
};

struct LabelTable {
  int16_t count = 0;
  std::array<LabelEntry, LABELS_MAX> entry;
};

struct LevelTables {
  BlockStack blocks;
  LabelTable labels;
};
extern std::array<LevelTables, MAX_SOURCE_LEVEL + 1> level_tables;

// The tables of the level being run.
LevelTables& current_tables();
// Empties the tables of a level (a batch file or macro starts there).
void reset_level_tables(int16_t level);
void reset_all_level_tables();  // tests
