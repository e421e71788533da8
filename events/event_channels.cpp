// Allocation of the event channels and the programming of their tables.
#include "events/event_channels.h"

#include "events/event_keywords.h"
#include "events/event_ports.h"
#include "shell/errors.h"
#include "symbols/symbol_names.h"
#include "target/board.h"

// The table writers below take their values from these records, so a record is filled or cleared
// before its tables are programmed. A reference count of 0 marks a channel as free.
ChannelState g_channels;

namespace {

using namespace event_ports;

constexpr int TABLE_ENTRIES = 65536;
constexpr int SMALL_TABLE_ENTRIES = 256;

// --- What an event covers -----------------------------------------------------

uint8_t page_of(const SymbolEntry& e) { return static_cast<uint8_t>((e.start_address >> 16) & 0xFF); }
uint8_t page_dont_care_of(const SymbolEntry& e) { return static_cast<uint8_t>((e.dont_care >> 4) & 0x03); }

// A channel compares one page for all its addresses, so a range must stay within it: 01FFF0 to
// 020010 touches pages 01 and 02 and is refused. Addresses above 24 bits are refused too. With
// don't-care digits the end address plays no part.
bool crosses_page(const SymbolEntry& e) {
  if (has_dont_care(e)) return false;
  return ((e.start_address >> 16) & 0xFF) != ((e.end_address >> 16) & 0xFF) || e.end_address > 0x00FFFFFF ||
         e.start_address > 0x00FFFFFF;
}

// Calls f(a) for every value a of address bits 0-15 the event covers: its
// range, or with don't-care digits every value equal to the start in the
// digits that are not "X".
template <class F>
void for_each_address(const SymbolEntry& e, F f) {
  if (has_dont_care(e)) {
    uint32_t free_bits = 0;
    for (int k = 0; k < 4; ++k)
      if (e.dont_care & (1u << k)) free_bits |= 0xFu << (4 * k);
    const uint32_t base = e.start_address & 0xFFFF & ~free_bits;
    uint32_t sub = 0;
    do {
      f(static_cast<uint16_t>(base | sub));
      // Steps through the combinations of the free bits in rising order. With free_bits 0x00F0,
      // sub goes 0x00, 0x10, 0x20 up to 0xF0 and then back to 0, which ends the loop after 16
      // values. With no free bits the base is visited once.
      sub = (sub - free_bits) & free_bits;
    } while (sub != 0);
    return;
  }
  const uint32_t first = e.start_address & 0xFFFF;
  // An end below the start counts as a single address. Only the low 16 bits are compared, so this
  // relies on crosses_page having refused ranges over two pages.
  const uint32_t last = e.end_address >= e.start_address ? (e.end_address & 0xFFFF) : first;
  // The counter is wider than 16 bits so that a range ending at 0xFFFF can pass its last value and
  // stop.
  for (uint32_t a = first; a <= last; ++a) f(static_cast<uint16_t>(a));
}

bool overlaps(const ChannelRecord& r, const SymbolEntry& e) {
  bool found = false;
  for_each_address(e, [&](uint16_t a) { found = found || r.address_map.test(a); });
  return found;
}

// Compares all that a channel can hold just once; the addresses may differ and are checked by
// overlaps. A channel that counts passes is not shared, and choose_channel applies the same rule
// to the new event.
bool shares(const ChannelRecord& r, const SymbolEntry& e, ChannelUse use) {
  return r.references > 0 && r.use == use && !r.counts_passes && r.status == e.status &&
         r.data_low == e.data_low && r.data_high == e.data_high && r.sequential == e.sequential &&
         r.page == page_of(e) && r.page_dont_care == page_dont_care_of(e) &&
         r.function_code == e.function_code && r.size == e.size && r.external == e.external;
}

// --- The rules of the qualifier table ------------------------------------------

bool status_accepts(uint8_t status, bool read) {
  switch (status) {
    case STATUS_READ:
    case STATUS_CPU: return read;
    case STATUS_WRITE: return !read;
    default: return true;
  }
}

// The CPU status overrides the code and accepts 7 alone. Codes 10 to 13 each accept a pair of
// values, and a code not listed here matches nothing.
bool function_code_accepts(uint8_t code, uint8_t status, unsigned fc) {
  if (status == STATUS_CPU) return fc == 7;
  switch (code) {
    case 0: return true;
    case 1: return fc == 1;
    case 2: return fc == 2;
    case 5: return fc == 5;
    case 6: return fc == 6;
    case 10: return fc == 5 || fc == 6;
    case 11: return fc == 1 || fc == 2;
    case 12: return fc == 2 || fc == 6;
    case 13: return fc == 1 || fc == 5;
    default: return false;
  }
}

// The step number (1-4) of a sequence code, 0 for none.
int sequence_step(uint8_t code) {
  if (code >= SEQUENCE_HASH && code < SEQUENCE_HASH + SEQUENCE_STEPS) return code - SEQUENCE_HASH + 1;
  if (code >= SEQUENCE_DOLLAR && code < SEQUENCE_DOLLAR + SEQUENCE_STEPS) return code - SEQUENCE_DOLLAR + 1;
  return 0;
}

// The channel holding the step before `code` in its sequence, or -1.
int predecessor_of(uint8_t code) {
  // A first step has no predecessor, and stopping below step 2 also keeps code - 1 inside its own
  // sequence. A result of -1 for a later step means that no channel holds the step before it yet;
  // it is then programmed without that condition until rearm_later_steps runs.
  if (sequence_step(code) < 2) return -1;
  for (int m = 0; m < EVENT_CHANNELS; ++m) {
    const ChannelRecord& r = g_channels.channel[m];
    if (r.references > 0 && r.sequential == code - 1) return m;
  }
  return -1;
}

// --- Board writes ---------------------------------------------------------------

uint8_t bit(int n) { return static_cast<uint8_t>(1u << n); }

void set_bit(uint16_t port, uint8_t mask, bool on) { board_set_bits(port, mask, on ? mask : 0); }

// Table writes belong between this and leave_programming. All the select ports are set to
// SELECT_NONE first, so that each table writer selects just its own channel; the loop needs their
// port numbers to be consecutive.
void enter_programming() {
  board_set_bits(ports::EMUCTL, EMUCTL_EVPROG, EMUCTL_EVPROG);
  board_write(TABLE_PROGRAMMING, 1);
  for (uint16_t p = SELECT_ADDRESS; p <= SELECT_QUALIFIER; ++p) board_write(p, SELECT_NONE);
}

void leave_programming() {
  board_write(SELECT_ADDRESS, 0);
  board_write(SELECT_PAGE, 0);
  // The data select goes back to data_any, not 0, so that mask must be up to date before this
  // call. If only channel 1 compares data, it is 0x0D.
  board_write(SELECT_DATA, g_channels.data_any);
  board_write(SELECT_QUALIFIER, 0);
  board_write(TABLE_PROGRAMMING, 0);
  board_set_bits(ports::EMUCTL, EMUCTL_EVPROG, 0);
}

void set_use_enable(int n, ChannelUse use, bool on) {
  switch (use) {
    case CHANNEL_BREAK: set_bit(BREAK_ENABLE, bit(n), on); break;
    case CHANNEL_HISTORY_START: set_bit(TRQUAL, bit(n), on); break;
    case CHANNEL_HISTORY_END:
      // The end bits of channels 0 to 2 are bits 5 to 7 of TRQUAL. For channel 3 the shift would
      // give 0x100, which does not fit the byte, so its bit is in TRCTL.
      if (n < 3)
        set_bit(TRQUAL, static_cast<uint8_t>(0x20u << n), on);
      else
        set_bit(TRCTL, 0x01, on);
      break;
    case CHANNEL_PERFORMANCE_START:
      // PERF_START_END has two bits a channel, start at 2n and end at 2n + 1, so channel 2 has
      // bits 4 and 5.
      set_bit(PERF_START_END, bit(2 * n), on);
      set_bit(PERF_START, bit(n), on);
      board_write(PERF_CLEAR_A, 0);
      board_write(PERF_CLEAR_B, 0);
      break;
    case CHANNEL_PERFORMANCE_END: set_bit(PERF_START_END, bit(2 * n + 1), on); break;
    case CHANNEL_TRIGGER: set_bit(TRIGGER_ENABLE, bit(n), on); break;
    default: break;
  }
}

void clear_use_enables(int n) {
  set_use_enable(n, CHANNEL_BREAK, false);
  set_use_enable(n, CHANNEL_HISTORY_START, false);
  set_use_enable(n, CHANNEL_HISTORY_END, false);
  // Switching a performance start off also writes both PERF_CLEAR ports, so it is done only if the
  // shadow shows that this channel had one set.
  const bool started = (board_shadow(PERF_START) & bit(n)) || (board_shadow(PERF_START_END) & bit(2 * n));
  if (started) set_use_enable(n, CHANNEL_PERFORMANCE_START, false);
  set_use_enable(n, CHANNEL_PERFORMANCE_END, false);
  set_use_enable(n, CHANNEL_TRIGGER, false);
}

// Walks a 65536-entry table at one select code; the high index byte is
// written only when it changes (the board latches each byte). The writes go
// out in lists (board_list_write), as do those of the other table walks.
template <class F>
void write_big_table(uint16_t select_port, uint8_t select, uint16_t low_port, uint16_t high_port, F value) {
  BoardWriteList list;
  board_list_write(list, select_port, select);
  for (int i = 0; i < TABLE_ENTRIES; ++i) {
    if ((i & 0xFF) == 0) board_list_write(list, high_port, static_cast<uint8_t>(i >> 8));
    board_list_write(list, low_port, static_cast<uint8_t>(i));
    board_list_write(list, TABLE_BIT, value(static_cast<uint16_t>(i)) ? 1 : 0);
  }
  board_list_write(list, select_port, SELECT_NONE);
  board_list_send(list);
}

// The table index has the function code in bits 0 to 2, read in bit 3 and one bit for each channel
// from bit 4. With predecessor 1, only entries with bit 5 set can match; with -1 those upper bits
// do not matter.
void program_qualifier(int n, int predecessor) {
  const ChannelRecord& r = g_channels.channel[n];
  BoardWriteList list;
  board_list_write(list, SELECT_QUALIFIER, CHANNEL_SELECT[n]);
  for (int i = 0; i < SMALL_TABLE_ENTRIES; ++i) {
    const bool ok = status_accepts(r.status, (i & 0x08) != 0) &&
                    function_code_accepts(r.function_code, r.status, static_cast<unsigned>(i & 7)) &&
                    (predecessor < 0 || (i & (1 << (4 + predecessor))) != 0);
    board_list_write(list, QUALIFIER_INDEX, static_cast<uint8_t>(i));
    board_list_write(list, TABLE_BIT, ok ? 1 : 0);
  }
  board_list_write(list, SELECT_QUALIFIER, SELECT_NONE);
  board_list_send(list);
  // SEQUENCE holds a two-bit channel number for each channel, its own when nothing arms it.
  // Channel 2 armed by channel 1 gives mask 0x30 and value 0x10.
  const int armed_by = predecessor < 0 ? n : predecessor;
  board_set_bits(SEQUENCE, static_cast<uint8_t>(3u << (2 * n)), static_cast<uint8_t>(armed_by << (2 * n)));
}

// Every channel of a step after `code` in its sequence, armed afresh by the
// step before it.
void rearm_later_steps(uint8_t code) {
  const int step = sequence_step(code);
  if (step == 0) return;
  // Going back to the first step's code bounds the loop, so it cannot run on into the codes of the
  // other sequence.
  const uint8_t first = static_cast<uint8_t>(code - step + 1);
  for (uint8_t later = static_cast<uint8_t>(code + 1); later < first + SEQUENCE_STEPS; ++later)
    for (int m = 0; m < EVENT_CHANNELS; ++m)
      if (g_channels.channel[m].references > 0 && g_channels.channel[m].sequential == later)
        program_qualifier(m, predecessor_of(later));
}

void program_page_table(int n) {
  const ChannelRecord& r = g_channels.channel[n];
  // Each don't-care bit drops one hex digit from the comparison. Page 0x20 with page_dont_care 1
  // gives mask 0xF0 and matches 0x20 to 0x2F. The page must hold 0 in a dropped digit, or no index
  // would equal it.
  const uint8_t mask =
      static_cast<uint8_t>(((r.page_dont_care & 1) ? 0 : 0x0F) | ((r.page_dont_care & 2) ? 0 : 0xF0));
  BoardWriteList list;
  board_list_write(list, SELECT_PAGE, CHANNEL_SELECT[n]);
  for (int i = 0; i < SMALL_TABLE_ENTRIES; ++i) {
    board_list_write(list, PAGE_INDEX, static_cast<uint8_t>(i));
    board_list_write(list, TABLE_BIT, (i & mask) == r.page ? 1 : 0);
  }
  board_list_write(list, SELECT_PAGE, SELECT_NONE);
  board_list_send(list);
}

void program_data_table(int n) {
  const ChannelRecord& r = g_channels.channel[n];
  const unsigned low = r.data_low, high = r.data_high;
  // A byte may travel on either half of the data word, so a match in one half is enough: for the
  // value 41, both 0x4100 and 0x0041 match. Other sizes compare the whole word, bounds included.
  if (r.size == SIZE_BYTE) {
    const unsigned lo = low & 0xFF, hi = high & 0xFF;
    write_big_table(SELECT_DATA, CHANNEL_SELECT[n], DATA_INDEX_LOW, DATA_INDEX_HIGH, [lo, hi](uint16_t d) {
      const unsigned a = d & 0xFFu, b = d >> 8;
      return (a >= lo && a <= hi) || (b >= lo && b <= hi);
    });
  } else {
    write_big_table(SELECT_DATA, CHANNEL_SELECT[n], DATA_INDEX_LOW, DATA_INDEX_HIGH,
                    [low, high](uint16_t d) { return d >= low && d <= high; });
  }
}

// Channels 0 to 2 use the three counters of the first timer, channel 3 counter 0 of the second.
// The control byte must come first, then the low and the high byte: 300 is sent as 0x2C, 0x01. The
// strobe is then pulsed for this channel.
void load_pass_counter(int n, uint16_t count) {
  const uint16_t control = n < 3 ? PIT_A_CONTROL : PIT_B_CONTROL;
  const uint16_t data = n < 3 ? static_cast<uint16_t>(PIT_A_COUNTER0 + n) : PIT_B_COUNTER0;
  board_write(control, PIT_LOAD_COUNTER[n < 3 ? n : 0]);
  board_write(data, static_cast<uint8_t>(count & 0xFF));
  board_write(data, static_cast<uint8_t>(count >> 8));
  board_write(PASS_STROBE, bit(n));
  board_write(PASS_STROBE, 0);
}

// Changes the map and the board table together, so that overlaps can answer from the host copy.
// Clearing is exact because choose_channel lets no two events of a channel cover the same address.
void write_addresses(int n, const SymbolEntry& e, bool on) {
  ChannelRecord& r = g_channels.channel[n];
  BoardWriteList list;
  board_list_write(list, SELECT_ADDRESS, CHANNEL_SELECT[n]);
  for_each_address(e, [&](uint16_t a) {
    r.address_map.set(a, on);
    board_list_write(list, ADDRESS_INDEX_HIGH, static_cast<uint8_t>(a >> 8));
    board_list_write(list, ADDRESS_INDEX_LOW, static_cast<uint8_t>(a & 0xFF));
    board_list_write(list, TABLE_BIT, on ? 1 : 0);
  });
  board_list_write(list, SELECT_ADDRESS, SELECT_NONE);
  board_list_send(list);
}

// The first use of a free channel: its record and every table but the
// address map.
void set_up_channel(int n, const SymbolEntry& e, ChannelUse use) {
  ChannelRecord& r = g_channels.channel[n];
  r = ChannelRecord{};
  r.use = use;
  r.status = e.status;
  r.data_low = e.data_low;
  r.data_high = e.data_high;
  r.counts_passes = e.pass_count > 1;
  r.external = e.external;
  r.sequential = e.sequential;
  r.page = page_of(e);
  r.page_dont_care = page_dont_care_of(e);
  r.function_code = e.function_code;
  r.size = e.size;

  if (use == CHANNEL_SEQUENCE_ONLY)
    clear_use_enables(n);
  else
    set_use_enable(n, use, true);

  const bool any = data_is_any(e);
  // The walk over 65536 entries is skipped when the table already accepts every value. Freeing a
  // channel leaves its data table and its data_any bit alone, so the bit still describes the table
  // here. It must be tested before it is updated below.
  if (!any || !(g_channels.data_any & bit(n))) program_data_table(n);
  set_bit(DATA_COMPARE, bit(n), !any);
  g_channels.data_any =
      static_cast<uint8_t>(any ? (g_channels.data_any | bit(n)) : (g_channels.data_any & ~bit(n)));
  const uint8_t size_mode = e.size == SIZE_BYTE ? 1 : e.size == SIZE_WORD ? 3 : 0;
  board_set_bits(SIZE_MODE, static_cast<uint8_t>(3u << (2 * n)), static_cast<uint8_t>(size_mode << (2 * n)));
  if (r.counts_passes) {
    set_bit(PASS_ENABLE, bit(n), true);
    load_pass_counter(n, e.pass_count);
  } else {
    set_bit(PASS_ENABLE, bit(n), false);
  }
  set_bit(IGNORE_EXTERNAL, bit(n), e.external == EXTERNAL_OFF);
  // The four mode bits serve all channels at once, which is why choose_channel refuses a second,
  // different external condition. The upper bound keeps the table index in range.
  if (e.external != EXTERNAL_OFF && e.external <= EXTERNAL_NE)
    board_set_bits(EXTERNAL_MODE, 0x0F, EXTERNAL_MODE_CODE[e.external]);
  program_qualifier(n, predecessor_of(r.sequential));
  program_page_table(n);
}

}  // namespace

int16_t choose_channel(const SymbolEntry& e, ChannelUse use, int& channel) {
  if (crosses_page(e)) return ERR_EVENT_RANGE;
  int chosen = -1;
  // Sharing is tried before a free channel is spent. An event that counts passes skips this, since
  // its counter would also count the other events' hits.
  if (e.pass_count < 2) {
    for (int n = 0; n < EVENT_CHANNELS && chosen < 0; ++n)
      if (shares(g_channels.channel[n], e, use)) chosen = n;
  }
  if (chosen < 0) {
    for (int n = 0; n < EVENT_CHANNELS && chosen < 0; ++n)
      if (g_channels.channel[n].references == 0) chosen = n;
  }
  if (chosen < 0) return ERR_EVENT_LIMIT;
  // A shared channel that already covers one of the addresses ends the search with an error; no
  // other channel is tried. A free channel has an empty map and passes.
  if (overlaps(g_channels.channel[chosen], e)) return ERR_DUPLICATE_ADDRESS;
  if (e.external != EXTERNAL_OFF) {
    for (const ChannelRecord& r : g_channels.channel) {
      if (r.references > 0 && r.external != EXTERNAL_OFF) {
        if (r.external != e.external) return ERR_EXTERNAL_BUSY;
        // One channel with a condition is enough to look at, because this check keeps all of them
        // equal.
        break;
      }
    }
  }
  channel = chosen;
  return 0;
}

int16_t take_channel(SymbolEntry& e, ChannelUse use) {
  int n = -1;
  // Everything that can be refused is settled here, before the board or any record is touched.
  const int16_t code = choose_channel(e, use, n);
  if (code != 0) return code;
  enter_programming();
  ChannelRecord& r = g_channels.channel[n];
  const bool first_use = r.references == 0;
  if (first_use) set_up_channel(n, e, use);
  write_addresses(n, e, true);
  // The count must rise before the later steps are armed, because predecessor_of skips channels
  // without references.
  ++r.references;
  e.channel_uses[n] = use;
  // The steps after this one are armed by it once it holds the channel.
  if (first_use) rearm_later_steps(r.sequential);
  leave_programming();
  return 0;
}

void release_channel(SymbolEntry& e, int n) {
  if (n < 0 || n >= EVENT_CHANNELS || e.channel_uses[n] == CHANNEL_FREE) return;
  ChannelRecord& r = g_channels.channel[n];
  e.channel_uses[n] = CHANNEL_FREE;
  // After reset_all_channels an event can still name a channel that holds nothing; then just its
  // own slot is cleared.
  if (r.references == 0) return;
  enter_programming();
  // The addresses are worked out again from the entry, so it must still have those it was
  // programmed with. Release an event before changing its address.
  write_addresses(n, e, false);
  if (--r.references == 0) {
    // The step is saved because the record is wiped before the later steps are programmed again.
    const uint8_t step = r.sequential;
    r = ChannelRecord{};
    clear_use_enables(n);
    program_qualifier(n, -1);
    rearm_later_steps(step);
  }
  leave_programming();
}

void reset_all_channels() {
  // The records go first, since program_qualifier reads them to open each channel. The channel
  // slots in the events are not touched.
  for (ChannelRecord& r : g_channels.channel) r = ChannelRecord{};
  enter_programming();
  for (int n = 0; n < EVENT_CHANNELS; ++n) {
    clear_use_enables(n);
    program_qualifier(n, -1);
  }
  write_big_table(SELECT_ADDRESS, SELECT_ALL, ADDRESS_INDEX_LOW, ADDRESS_INDEX_HIGH,
                  [](uint16_t) { return false; });
  write_big_table(SELECT_DATA, SELECT_ALL, DATA_INDEX_LOW, DATA_INDEX_HIGH, [](uint16_t) { return true; });
  // Matches the data tables just filled with ones, and must be set before leave_programming writes
  // it to the board.
  g_channels.data_any = 0x0F;
  board_set_bits(DATA_COMPARE, 0x0F, 0);
  board_set_bits(EVLATCH, 0x0F, 0x0F);
  board_write(PASS_STROBE, 0);
  leave_programming();
}

bool any_channel_in_use() {
  for (const ChannelRecord& r : g_channels.channel)
    if (r.references > 0) return true;
  return false;
}

void reset_channels_if_in_use() {
  if (any_channel_in_use()) reset_all_channels();
}

bool channel_in_use(int n) {
  return n >= 0 && n < EVENT_CHANNELS && g_channels.channel[n].use == CHANNEL_BREAK;
}

uint16_t read_pass_counter(int n) {
  if (n < 0 || n >= EVENT_CHANNELS) return 0;
  const uint16_t control = n < 3 ? PIT_A_CONTROL : PIT_B_CONTROL;
  const uint16_t data = n < 3 ? static_cast<uint16_t>(PIT_A_COUNTER0 + n) : PIT_B_COUNTER0;
  // Latching first makes both bytes belong to the same count even if the counter moves between the
  // reads. The low byte comes first, as in loading.
  board_write(control, PIT_LATCH_COUNTER[n < 3 ? n : 0]);
  const uint8_t low = board_read(data);
  const uint8_t high = board_read(data);
  return static_cast<uint16_t>(low | (high << 8));
}

int16_t format_channel_error(int16_t code, const SymbolEntry& e) {
  switch (code) {
    case ERR_EVENT_RANGE:
    case ERR_DUPLICATE_ADDRESS: return format_error(code, symbol_display_name(&e));
    default: return format_error(code);
  }
}
