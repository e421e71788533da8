/*
 * Holds one set of block and label tables per source level, picked by the level being run.
 */
#include "language/level_tables.h"

std::array<LevelTables, MAX_SOURCE_LEVEL + 1> level_tables;

LevelTables& current_tables() {
  int16_t level = sources.current;
  // A level out of range uses level 0's tables, which keeps the index inside the array.
  if (level < 0 || level > MAX_SOURCE_LEVEL) level = 0;
  return level_tables[static_cast<size_t>(level)];
}

void reset_level_tables(int16_t level) {
  if (level >= 0 && level <= MAX_SOURCE_LEVEL) level_tables[static_cast<size_t>(level)] = LevelTables{};
}

void reset_all_level_tables() { level_tables = {}; }
