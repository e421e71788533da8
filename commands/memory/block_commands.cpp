// MOVE [/NOVERIFY] start end|+length destination [UE|EU|UP|PU]
// COMPARE start end|+length destination [UE|EU|UP|PU]
//
// Block copy and compare in chunks of 4096 bytes. A direction keyword puts
// one side in the target's own memory for the moment of its access: UE (or
// UP) reads the source from target memory into emulation memory, EU (or PU)
// the other way round. This is how a program in the target's ROM is copied
// into emulation memory at the same addresses and checked afterwards.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "commands/memory/command_words.h"
#include "commands/memory/memory_commands.h"
#include "commands/memory/page_switch.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/keywords.h"
#include "target/board.h"
#include "target/target_access.h"

namespace {

constexpr uint32_t BLOCK_CHUNK = 4096;

enum Direction : int16_t { DIRECTION_NONE = 0, DIRECTION_UE = 1, DIRECTION_EU = 2 };

const KeywordEntry direction_keywords[] = {
    {"UE", 2, DIRECTION_UE}, {"EU", 2, DIRECTION_EU},      {"UP", 2, DIRECTION_UE},
    {"PU", 2, DIRECTION_EU}, {nullptr, 0, DIRECTION_NONE},
};

struct BlockArguments {
  uint32_t source = 0;
  uint8_t source_space = 0;
  uint32_t destination = 0;
  uint8_t destination_space = 0;
  uint32_t length = 0;
  int16_t direction = DIRECTION_NONE;
};

// The words after the qualifiers: start, end or +length, destination and an
// optional direction keyword.
int16_t parse_block_arguments(int16_t count, char** words, int16_t i, BlockArguments& a) {
  int16_t rest = static_cast<int16_t>(count - i);
  if (rest < 3 || rest > 4) return format_error(ERR_SYNTAX);
  if (!parse_data_address(words[i], a.source, a.source_space)) return 0;
  a.source &= 0xFFFFFF;
  uint32_t end = 0;
  if (!parse_block_end(words[i], words[i + 1], a.source, end)) return 0;
  a.length = end - a.source + 1;
  if (!parse_data_address(words[i + 2], a.destination, a.destination_space)) return 0;
  a.destination &= 0xFFFFFF;
  if (a.destination + a.length - 1 > 0xFFFFFF) return format_error(ERR_NO_PARAMETER, words[i + 2]);
  if (rest == 4) {
    a.direction = lookup_keyword(words[i + 3], direction_keywords);
    if (a.direction == DIRECTION_NONE) return format_error(ERR_NO_PARAMETER, words[i + 3]);
  }
  return 1;
}

// Switches (UE source, EU destination) or checks the side that a direction
// keyword names. `target_side` is the direction whose side lies in target
// memory for this access.
bool prepare_side(int16_t direction, int16_t target_side, uint8_t space, uint32_t address, uint32_t n) {
  if (direction == DIRECTION_NONE) return true;
  if (direction == target_side) {
    pages_to_target(space, address, n);
    return true;
  }
  return pages_are_emulation(space, address, n);
}

void restore_side(int16_t direction, int16_t target_side) {
  if (direction == target_side) pages_restore();
}

using ChunkBuffer = std::array<uint8_t, BLOCK_CHUNK>;

// Reads one side of a chunk with its pages prepared and put back. Returns the
// bytes read; -1 when the side must be emulation memory and is not.
int64_t read_side(int16_t direction, int16_t target_side, uint8_t space, uint32_t address, uint32_t n,
                  ChunkBuffer& buffer) {
  if (!prepare_side(direction, target_side, space, address, n)) return -1;
  uint32_t got = read_memory(space, address, n, 1, buffer.data(), force_setting);
  restore_side(direction, target_side);
  return got;
}

// Copies the block from its top down, for overlapping blocks whose
// destination lies higher: every source byte is read before the copy
// overwrites it.
int16_t copy_top_down(const BlockArguments& a, bool verify) {
  ChunkBuffer buffer{};
  uint32_t source_top = a.source + a.length;
  uint32_t destination_top = a.destination + a.length;
  for (uint32_t remaining = a.length; remaining > 0;) {
    uint32_t n = std::min(remaining, BLOCK_CHUNK);
    source_top -= n;
    destination_top -= n;
    uint32_t got = read_memory(a.source_space, source_top, n, 1, buffer.data(), force_setting);
    if (got < n) {
      // What was read still lands in its place; then the copy ends.
      report_error(0);
      if (got > 0 && write_memory(a.destination_space, destination_top, got, 1, buffer.data(), verify,
                                  force_setting) < got)
        report_error(0);
      return 0;
    }
    if (write_memory(a.destination_space, destination_top, n, 1, buffer.data(), verify, force_setting) < n)
      return report_error(0);
    remaining -= n;
  }
  return 1;
}

int16_t copy_upward(const BlockArguments& a, bool verify) {
  ChunkBuffer buffer{};
  for (uint32_t done = 0; done < a.length;) {
    uint32_t n = std::min(a.length - done, BLOCK_CHUNK);
    int64_t got = read_side(a.direction, DIRECTION_UE, a.source_space, a.source + done, n, buffer);
    if (got < 0) return report_error(0);
    bool short_read = static_cast<uint32_t>(got) < n;
    if (short_read) report_error(0);
    if (got > 0) {
      uint32_t count = static_cast<uint32_t>(got);
      if (!prepare_side(a.direction, DIRECTION_EU, a.destination_space, a.destination + done, count))
        return report_error(0);
      uint32_t written = write_memory(a.destination_space, a.destination + done, count, 1, buffer.data(),
                                      verify, force_setting);
      restore_side(a.direction, DIRECTION_EU);
      if (written < count) return report_error(0);
    }
    if (short_read) return 0;
    done += n;
  }
  return 1;
}

}  // namespace

int16_t move_command(int16_t count, char** words) {
  QualifierSettings q;
  int16_t i = 1;
  if (!parse_qualifiers(count, words, move_qualifiers, q, i)) return report_error(0);
  BlockArguments a;
  if (!parse_block_arguments(count, words, i, a)) return report_error(0);
  if (is_running()) return report_error(ERR_RUNNING);
  const bool verify = !q.no_verify;
  const bool overlaps_above = a.destination > a.source && a.destination <= a.source + a.length - 1;
  if (a.direction == DIRECTION_NONE && overlaps_above && a.length > BLOCK_CHUNK)
    return copy_top_down(a, verify);
  return copy_upward(a, verify);
}

int16_t compare_command(int16_t count, char** words) {
  BlockArguments a;
  if (count > 1 && words[1][0] == '/') return report_error(ERR_QUALIFIER, words[1] + 1);
  if (!parse_block_arguments(count, words, 1, a)) return report_error(0);
  if (is_running()) return report_error(ERR_RUNNING);
  if (!put_text(" Address  Data     Address  Data\n")) return 1;
  ChunkBuffer source{};
  ChunkBuffer destination{};
  for (uint32_t done = 0; done < a.length; done += BLOCK_CHUNK) {
    uint32_t n = std::min(a.length - done, BLOCK_CHUNK);
    int64_t got_source = read_side(a.direction, DIRECTION_UE, a.source_space, a.source + done, n, source);
    if (got_source < 0) return report_error(0);
    if (got_source < n) report_error(0);
    int64_t got_destination =
        read_side(a.direction, DIRECTION_EU, a.destination_space, a.destination + done, n, destination);
    if (got_destination < 0) return report_error(0);
    if (got_destination < n) report_error(0);
    uint32_t both = static_cast<uint32_t>(std::min(got_source, got_destination));
    for (uint32_t k = 0; k < both; ++k) {
      if (source[k] == destination[k]) continue;
      std::string left, right;
      format_address(left, a.source + done + k, a.source_space);
      format_address(right, a.destination + done + k, a.destination_space);
      char line[64];
      std::snprintf(line, sizeof line, "%s  %02X     %s  %02X\n", left.c_str(), source[k], right.c_str(),
                    destination[k]);
      if (!put_text(line)) return 1;
    }
    if (got_source < n || got_destination < n) return 0;
  }
  return 1;
}
