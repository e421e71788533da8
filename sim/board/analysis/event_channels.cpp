// The four event channels: their tables, written one bit at a time through
// the select, index and bit ports while the tables are open for programming,
// their control registers and the 8254 pass counters.
#include "sim/board/analysis/analysis_units.h"

namespace {

bool programming(const EventChannels& ch) { return ch.evprog || (ch.program_port & 1) != 0; }

// The counter that counts the passes of channel n.
PitCounter& pass_counter(EventChannels& ch, unsigned n) {
  return n < 3 ? ch.pit[0].counter[n] : ch.pit[1].counter[0];
}

// Writes of the index, select and bit ports (PORT_EV_ADDRESS_L to
// PORT_EV_TABLE_BIT) in order: they change nothing the derived masks are made
// of (a table bit refreshes its own qualifier entry), and no other port moves
// in between, so the latches are kept in locals (a table store could alias
// them otherwise) and stored back at the end. A bit goes to every table whose
// select code (active low: bit n clear selects channel n) picks a channel, at
// that table's latched index; a table no channel selects keeps its entry.
void table_writes(EventChannels& ch, const uint16_t* ports, const uint8_t* values, uint32_t count) {
  const bool open = programming(ch);
  uint16_t address_index = ch.address_index;
  uint8_t page_index = ch.page_index;
  uint16_t data_index = ch.data_index;
  uint8_t qualifier_index = ch.qualifier_index;
  std::array<uint8_t, 4> chans{};
  for (unsigned k = 0; k < 4; ++k) chans[k] = static_cast<uint8_t>(~ch.select[k] & 0x0F);
  auto put = [](uint8_t& entry, uint8_t selected, bool one) {
    entry = static_cast<uint8_t>(one ? (entry | selected) : (entry & ~selected));
  };
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t value = values[i];
    switch (ports[i]) {
      case PORT_EV_ADDRESS_L: address_index = static_cast<uint16_t>((address_index & 0xFF00) | value); break;
      case PORT_EV_ADDRESS_H:
        address_index = static_cast<uint16_t>((address_index & 0x00FF) | (value << 8));
        break;
      case PORT_EV_PAGE: page_index = value; break;
      case PORT_EV_DATA_L: data_index = static_cast<uint16_t>((data_index & 0xFF00) | value); break;
      case PORT_EV_DATA_H: data_index = static_cast<uint16_t>((data_index & 0x00FF) | (value << 8)); break;
      case PORT_EV_QUALIFIER: qualifier_index = value; break;
      case PORT_EV_SELECT_ADDRESS:
      case PORT_EV_SELECT_PAGE:
      case PORT_EV_SELECT_QUALIFIER: {
        const unsigned k = ports[i] - PORT_EV_SELECT_ADDRESS;
        ch.select[k] = value;
        chans[k] = static_cast<uint8_t>(~value & 0x0F);
        break;
      }
      case PORT_EV_SELECT_DATA:
        // The data-table select; the host also leaves the four data-any flags
        // here when it closes programming. The data compare bits of 0x112
        // decide whether a channel looks at its data table; the flags are only
        // kept.
        ch.select[2] = value;
        chans[2] = static_cast<uint8_t>(~value & 0x0F);
        ch.data_any = value & 0x0F;
        break;
      case PORT_EV_TABLE_BIT: {
        if (!open) break;
        const bool one = (value & 1) != 0;
        if (chans[0]) put(ch.address_map[address_index], chans[0], one);
        if (chans[1]) put(ch.page_table[page_index], chans[1], one);
        if (chans[2]) put(ch.data_table[data_index], chans[2], one);
        if (chans[3]) put(ch.qualifier_table[qualifier_index], chans[3], one);
        // The one qualifier entry written; the bit ports write nothing else
        // that qualifier_ok is made of. (In programming mode, the only time a
        // bit is written, static_ok is 0 and so is every entry; leaving it
        // refreshes them.)
        if (ch.static_ok != 0)
          for (unsigned lanes = 0; lanes < 4; ++lanes)
            ch.qualifier_ok[lanes * 256 + qualifier_index] =
                ch.qualifier_table[qualifier_index] & ch.size_ok[lanes] & ch.static_ok;
        break;
      }
      default: break;
    }
  }
  ch.address_index = address_index;
  ch.page_index = page_index;
  ch.data_index = data_index;
  ch.qualifier_index = qualifier_index;
}

void refresh_qualifier_ok(EventChannels& ch) {
  for (unsigned lanes = 0; lanes < 4; ++lanes) {
    const uint8_t keep = ch.size_ok[lanes] & ch.static_ok;
    for (unsigned q = 0; q < 256; ++q) ch.qualifier_ok[lanes * 256 + q] = ch.qualifier_table[q] & keep;
  }
}

}  // namespace

void channels_update(EventChannels& ch) {
  const std::array<uint8_t, 4> old_size_ok = ch.size_ok;
  const uint8_t old_static_ok = ch.static_ok;
  uint8_t byte_ok = 0, word_ok = 0, armed = 0;
  for (unsigned n = 0; n < 4; ++n) {
    // Size mode: bit 0 turns the size check on, bit 1 asks for words.
    const unsigned mode = (ch.size_modes >> (2 * n)) & 3;
    const bool check = (mode & 1) != 0;
    if (!check || (mode & 2) == 0) byte_ok |= 1u << n;
    if (!check || (mode & 2) != 0) word_ok |= 1u << n;
    // Sequence arming: channel n listens once its predecessor has hit.
    const unsigned pred = (ch.sequence >> (2 * n)) & 3;
    if (pred == n || (ch.hits & (1u << pred)) != 0) armed |= 1u << n;
  }
  ch.size_ok[0] = word_ok;  // no strobe (not produced by the CPU): treated as a word
  ch.size_ok[LANE_LOWER] = byte_ok;
  ch.size_ok[LANE_UPPER] = byte_ok;
  ch.size_ok[LANE_WORD] = word_ok;
  ch.no_compare = static_cast<uint8_t>(~ch.data_compare & 0x0F);

  // External input: HI 5, LO 1, PE 2, NE 0xA in the low four bits of 0x116.
  // Bit 0 asks for a level (bit 2 = high), bit 1 for an edge (bit 3 = falling).
  bool ext = true;
  const uint8_t mode = ch.external_mode & 0x0F;
  if (mode & 1) {
    ext = ((mode & 4) != 0) == ch.external_level;
  } else if (mode & 2) {
    const bool rising = ch.external_level && !ch.external_prev;
    const bool falling = !ch.external_level && ch.external_prev;
    ext = (mode & 8) ? falling : rising;
  }
  const uint8_t ext_ok = static_cast<uint8_t>((ext ? 0x0F : 0) | (ch.ignore_external & 0x0F));
  const uint8_t held = ch.evlatch & 0x0F;
  ch.static_ok = programming(ch) ? 0 : static_cast<uint8_t>(armed & ext_ok & ~held & 0x0F);
  if (ch.static_ok != old_static_ok || ch.size_ok != old_size_ok) refresh_qualifier_ok(ch);
}

void channels_reset(EventChannels& ch) {
  ch = EventChannels{};
  for (Pit8254& p : ch.pit) pit_reset(p);
  channels_update(ch);
  refresh_qualifier_ok(ch);
}

uint8_t channels_pass(EventChannels& ch, uint8_t matched) {
  uint8_t fired = 0;
  for (unsigned n = 0; n < 4; ++n) {
    if ((matched & (1u << n)) == 0) continue;
    // The channel counts when the counter completes its period (terminal
    // count and reload): the pass-count'th match.
    if (pit_clock(pass_counter(ch, n), 1).rising != 0) fired |= 1u << n;
  }
  return fired;
}

namespace {

// The ports whose registers the derived masks are made of (channels_update):
// size modes, data compare, external input, hit latches, arming, programming.
bool changes_masks(uint16_t port) {
  switch (port) {
    case PORT_EV_DATA_COMPARE:
    case PORT_EV_SIZE_MODE:
    case PORT_EV_EXTERNAL:
    case PORT_EVLATCH:
    case PORT_EV_SEQUENCE:
    case PORT_EV_PROGRAM:
    case PORT_EV_IGNORE_EXTERNAL: return true;
    default: return false;
  }
}

}  // namespace

void channels_out(EventChannels& ch, uint16_t port, uint8_t value) {
  switch (port) {
    case PORT_EV_DATA_COMPARE: ch.data_compare = value; break;
    case PORT_EV_SIZE_MODE: ch.size_modes = value; break;
    case PORT_EV_BREAK: ch.break_enable = value & 0x0F; break;
    case PORT_EV_EXTERNAL: ch.external_mode = value; break;
    case PORT_EV_TRIGGER: ch.trigger_enable = value & 0x0F; break;
    case PORT_EV_PASS_ENABLE: ch.pass_enable = value & 0x0F; break;
    case PORT_EV_PASS_LOAD: {
      // Load strobe: a rising bit n loads channel n's freshly written count.
      const uint8_t rising = static_cast<uint8_t>(value & ~ch.load_strobe & 0x0F);
      for (unsigned n = 0; n < 4; ++n)
        if (rising & (1u << n)) pit_strobe(pass_counter(ch, n));
      ch.load_strobe = value;
      break;
    }
    case PORT_EVLATCH:
      // While bit n is set channel n's hit latch is held clear.
      ch.evlatch = value;
      ch.hits &= static_cast<uint8_t>(~value & 0x0F);
      ch.break_hits &= static_cast<uint8_t>(~value & 0x0F);
      break;
    case PORT_EV_SEQUENCE: ch.sequence = value; break;
    case PORT_EV_PIT0:
    case PORT_EV_PIT0 + 1:
    case PORT_EV_PIT0 + 2: pit_write_data(ch.pit[0].counter[port - PORT_EV_PIT0], value); break;
    case PORT_EV_PIT0_CONTROL: pit_write_control(ch.pit[0], value); break;
    case PORT_EV_PIT1:
    case PORT_EV_PIT1 + 1:
    case PORT_EV_PIT1 + 2: pit_write_data(ch.pit[1].counter[port - PORT_EV_PIT1], value); break;
    case PORT_EV_PIT1_CONTROL: pit_write_control(ch.pit[1], value); break;
    case PORT_EV_ADDRESS_L:
    case PORT_EV_ADDRESS_H:
    case PORT_EV_PAGE:
    case PORT_EV_DATA_L:
    case PORT_EV_DATA_H:
    case PORT_EV_QUALIFIER:
    case PORT_EV_SELECT_ADDRESS:
    case PORT_EV_SELECT_PAGE:
    case PORT_EV_SELECT_DATA:
    case PORT_EV_SELECT_QUALIFIER:
    case PORT_EV_TABLE_BIT: table_writes(ch, &port, &value, 1); return;
    case PORT_EV_PROGRAM: ch.program_port = value; break;
    case PORT_EV_IGNORE_EXTERNAL: ch.ignore_external = value & 0x0F; break;
    default: return;
  }
  // The index, select and bit ports write nothing the masks are made of (a
  // table bit refreshes its own qualifier entry).
  if (changes_masks(port)) channels_update(ch);
}

void channels_out_tables(EventChannels& ch, const uint16_t* ports, const uint8_t* values, uint32_t count) {
  table_writes(ch, ports, values, count);
}

uint8_t channels_in(EventChannels& ch, uint16_t port) {
  switch (port) {
    case PORT_EV_PIT0:
    case PORT_EV_PIT0 + 1:
    case PORT_EV_PIT0 + 2: return pit_read_data(ch.pit[0].counter[port - PORT_EV_PIT0]);
    case PORT_EV_PIT1:
    case PORT_EV_PIT1 + 1:
    case PORT_EV_PIT1 + 2: return pit_read_data(ch.pit[1].counter[port - PORT_EV_PIT1]);
    default: return 0xFF;  // write-only registers float high
  }
}
