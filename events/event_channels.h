// The four event channels of the board: which channel a use of an event
// goes to, a host-side copy of each channel, and the programming of the
// channel tables and control bits through the Board's ports.
//
// Several events share a channel when they ask for the same use with
// identical qualifiers (status, data, sequence step, page, function code,
// size, external input) and neither counts passes; each channel keeps the
// map of the addresses its events cover.
//
// Nothing here prints. Allocation errors come back as their code (-29 to
// -32) with the channels unchanged; the caller formats them with the event's
// name (channel_error_text / format_channel_error).
#pragma once
#include <array>
#include <bitset>
#include <cstdint>

#include "symbols/symbol_entry.h"

constexpr int EVENT_CHANNELS = 4;

// Host-side copy of one channel.
struct ChannelRecord {
  uint16_t references = 0;  // event uses programmed into the channel; 0 = free
  int8_t use = CHANNEL_FREE;
  uint8_t status = 0;
  uint16_t data_low = 0;
  uint16_t data_high = 0xFFFF;
  bool counts_passes = false;
  uint8_t external = 0;
  uint8_t sequential = 0;
  uint8_t page = 0;            // address bits 16-23 of the channel's events
  uint8_t page_dont_care = 0;  // don't-care digits 4 and 5 in bits 0 and 1
  uint8_t function_code = 0;
  uint8_t size = 0;
  std::bitset<65536> address_map;  // address bits 0-15 the channel's events cover
};

struct ChannelState {
  std::array<ChannelRecord, EVENT_CHANNELS> channel{};
  uint8_t data_any = 0x0F;  // bit n: channel n's data table accepts every value
};
extern ChannelState g_channels;

// The channel a use of `e` would go to: a channel to share, else the first
// free one. Returns 0 with `channel` set, or the error code -29 (range
// crosses a page), -30 (no channel), -32 (an address already in the shared
// channel) or -31 (another external condition in use). Touches nothing.
int16_t choose_channel(const SymbolEntry& e, ChannelUse use, int& channel);

// Allocates and programs a use of `e` and records it in the event's slot.
// Returns 0, or the error code of choose_channel with nothing changed.
int16_t take_channel(SymbolEntry& e, ChannelUse use);

// Removes the use `e` holds on `channel` (clears its addresses; a channel
// whose last use goes is freed and its sequence successor disarmed).
void release_channel(SymbolEntry& e, int channel);

// Every channel free, every table cleared (address maps empty, data tables
// all ones, qualifiers open), as at start-up.
void reset_all_channels();
// The same, but only when some channel holds a use.
void reset_channels_if_in_use();
bool any_channel_in_use();

// True when the channel's use is break.
bool channel_in_use(int channel);

// The current value of the channel's pass counter (read from the board).
uint16_t read_pass_counter(int channel);

// Formats the error code of choose_channel/take_channel for event `e`
// (the codes that take a name get its display name). Returns 0.
int16_t format_channel_error(int16_t code, const SymbolEntry& e);
