// An event's uses on the event channels.
#include "events/event_program.h"

#include "events/event_channels.h"
#include "events/event_keywords.h"

// Starts with null members, so the calls below test the pointer first. Without a program_unit
// hook, program_event leaves coverage_unit as it is and carries on.
EventCoverageHooks event_coverage_hooks;

namespace {

// Four is enough for the six tests in wanted_uses: history and performance each keep start or end
// in one field, so each adds at most one use beside break and trigger. A new kind of use needs a
// larger array, as nothing checks the bound.
constexpr int MAX_USES = 4;

// The uses the event's settings ask for, in the order they are given.
int wanted_uses(const SymbolEntry& e, ChannelUse (&uses)[MAX_USES]) {
  int n = 0;
  if (e.break_use) uses[n++] = CHANNEL_BREAK;
  if (e.history == USE_START) uses[n++] = CHANNEL_HISTORY_START;
  if (e.history == USE_END) uses[n++] = CHANNEL_HISTORY_END;
  if (e.performance == USE_START) uses[n++] = CHANNEL_PERFORMANCE_START;
  if (e.performance == USE_END) uses[n++] = CHANNEL_PERFORMANCE_END;
  if (e.trigger) uses[n++] = CHANNEL_TRIGGER;
  return n;
}

// Gives the lowest channel whose slot in the event records `use`, or -1. It reads only the entry,
// not the board.
int channel_holding(const SymbolEntry& e, ChannelUse use) {
  for (int n = 0; n < EVENT_CHANNELS; ++n)
    if (e.channel_uses[n] == use) return n;
  return -1;
}

// A sequence-only slot counts as wanted only while the event has a step and no real use, so it
// goes stale as soon as a break, for example, is set.
bool wanted(const SymbolEntry& e, int8_t use) {
  if (use == CHANNEL_SEQUENCE_ONLY) return e.sequential != 0 && !has_real_use(e);
  return event_has_use(e, static_cast<ChannelUse>(use));
}

void clear_settings(SymbolEntry& e) {
  e.break_use = 0;
  e.history = 0;
  e.performance = 0;
  e.trigger = 0;
  e.sequential = 0;
}

// The failure of program_event: settings cleared, channels freed.
int16_t give_up(SymbolEntry& e, int16_t code) {
  // Code 0 means that the failing step has formatted its own error, as the coverage hook does; it
  // is passed on as a plain 0 so that no second error replaces it.
  clear_settings(e);
  free_event(e);
  return code ? format_channel_error(code, e) : 0;
}

// The setting of `use`'s kind on the event, as a pointer to its field and
// the value the use stands for.
uint8_t* use_field(SymbolEntry& e, ChannelUse use, uint8_t& value) {
  switch (use) {
    case CHANNEL_BREAK: value = 1; return &e.break_use;
    case CHANNEL_HISTORY_START: value = USE_START; return &e.history;
    case CHANNEL_HISTORY_END: value = USE_END; return &e.history;
    case CHANNEL_PERFORMANCE_START: value = USE_START; return &e.performance;
    case CHANNEL_PERFORMANCE_END: value = USE_END; return &e.performance;
    case CHANNEL_TRIGGER: value = 1; return &e.trigger;
    default: return nullptr;
  }
}

// The use the event holds for the kind of `use` (a history end for a
// history start, ...), or CHANNEL_FREE.
ChannelUse held_use_of_kind(SymbolEntry& e, ChannelUse use) {
  // The field tells which of the pair is set: asked for CHANNEL_HISTORY_END while history is
  // USE_START, this gives CHANNEL_HISTORY_START, the channel event_set_use has to release.
  uint8_t value = 0;
  const uint8_t* field = use_field(e, use, value);
  if (!field || *field == 0) return CHANNEL_FREE;
  switch (use) {
    case CHANNEL_HISTORY_START:
    case CHANNEL_HISTORY_END: return *field == USE_START ? CHANNEL_HISTORY_START : CHANNEL_HISTORY_END;
    case CHANNEL_PERFORMANCE_START:
    case CHANNEL_PERFORMANCE_END:
      return *field == USE_START ? CHANNEL_PERFORMANCE_START : CHANNEL_PERFORMANCE_END;
    default: return use;
  }
}

void release_use(SymbolEntry& e, ChannelUse use) {
  const int n = channel_holding(e, use);
  if (n >= 0) release_channel(e, n);
}

}  // namespace

bool has_real_use(const SymbolEntry& e) { return e.break_use || e.history || e.performance || e.trigger; }

bool event_has_use(const SymbolEntry& e, ChannelUse use) {
  switch (use) {
    case CHANNEL_BREAK: return e.break_use != 0;
    case CHANNEL_HISTORY_START: return e.history == USE_START;
    case CHANNEL_HISTORY_END: return e.history == USE_END;
    case CHANNEL_PERFORMANCE_START: return e.performance == USE_START;
    case CHANNEL_PERFORMANCE_END: return e.performance == USE_END;
    case CHANNEL_TRIGGER: return e.trigger != 0;
    case CHANNEL_SEQUENCE_ONLY: return e.sequential != 0 && !has_real_use(e);
    default: return false;
  }
}

// Stale uses are released before new ones are taken, so their channels are free for this same
// event. Uses already held are skipped, which makes a second call on an unchanged event take
// nothing twice. All failures go through give_up, so an event never keeps part of its uses.
int16_t program_event(SymbolEntry& e) {
  // A use the settings no longer ask for (a stale sequence-only one) goes.
  for (int n = 0; n < EVENT_CHANNELS; ++n)
    if (e.channel_uses[n] != CHANNEL_FREE && !wanted(e, e.channel_uses[n])) release_channel(e, n);
  ChannelUse uses[MAX_USES];
  const int count = wanted_uses(e, uses);
  for (int i = 0; i < count; ++i) {
    if (channel_holding(e, uses[i]) >= 0) continue;
    if (const int16_t code = take_channel(e, uses[i])) return give_up(e, code);
  }
  if (e.coverage_unit != NO_COVERAGE_UNIT && event_coverage_hooks.program_unit &&
      !event_coverage_hooks.program_unit(e))
    return give_up(e, 0);
  // A count of 0 means no break, history, performance or trigger setting, so the step alone has to
  // claim a channel.
  if (e.sequential != 0 && count == 0 && channel_holding(e, CHANNEL_SEQUENCE_ONLY) < 0) {
    if (const int16_t code = take_channel(e, CHANNEL_SEQUENCE_ONLY)) return give_up(e, code);
  }
  return 1;
}

void free_event(SymbolEntry& e) {
  for (int n = 0; n < EVENT_CHANNELS; ++n) release_channel(e, n);
}

// Works as release, change, take, with the old value and old use kept for the way back. Releasing
// first lets a change from history start to history end succeed even when no other channel is
// free. A `use` without a settings field, such as sequence-only, changes nothing and returns 1.
int16_t event_set_use(SymbolEntry& e, ChannelUse use) {
  uint8_t value = 0;
  uint8_t* field = use_field(e, use, value);
  if (!field) return 1;
  const uint8_t old_value = *field;
  const ChannelUse old_use = held_use_of_kind(e, use);
  if (old_use != CHANNEL_FREE) release_use(e, old_use);
  const bool had_sequence_only = channel_holding(e, CHANNEL_SEQUENCE_ONLY) >= 0;
  if (had_sequence_only) release_use(e, CHANNEL_SEQUENCE_ONLY);
  *field = value;
  const int16_t code = take_channel(e, use);
  if (code == 0) return 1;
  // Put back what was there; the channels just freed are still to be had.
  *field = old_value;
  // The field is restored before this point because has_real_use reads it: the sequence-only
  // channel is taken back only if the restored settings still hold no real use.
  if (old_use != CHANNEL_FREE) take_channel(e, old_use);
  if (had_sequence_only && !has_real_use(e)) take_channel(e, CHANNEL_SEQUENCE_ONLY);
  return format_channel_error(code, e);
}

int16_t event_clear_use(SymbolEntry& e, ChannelUse use) {
  // This test also guarantees that use_field below finds a field, since the uses left over all
  // have one.
  if (!event_has_use(e, use) || use == CHANNEL_SEQUENCE_ONLY) return 1;
  uint8_t value = 0;
  uint8_t* field = use_field(e, use, value);
  release_use(e, use);
  *field = 0;
  // Must follow the clearing of the field, or has_real_use would still see the use just removed
  // and the step would be left without a channel.
  if (e.sequential != 0 && !has_real_use(e) && channel_holding(e, CHANNEL_SEQUENCE_ONLY) < 0) {
    if (const int16_t code = take_channel(e, CHANNEL_SEQUENCE_ONLY)) return format_channel_error(code, e);
  }
  return 1;
}

// The counter runs down from the pass count: with a count of 5 and a counter at 3, two passes are
// done. A counter above the pass count gives 0, as the unsigned difference would otherwise wrap to
// a large number. Only the first held channel is read.
uint16_t pass_count_so_far(const SymbolEntry& e) {
  if (e.pass_count <= 1) return 0;
  for (int n = 0; n < EVENT_CHANNELS; ++n) {
    if (e.channel_uses[n] == CHANNEL_FREE) continue;
    const uint16_t counter = read_pass_counter(n);
    return counter > e.pass_count ? 0 : static_cast<uint16_t>(e.pass_count - counter);
  }
  return 0;
}

void reset_event_units() {
  reset_all_channels();
  if (event_coverage_hooks.reset_units) event_coverage_hooks.reset_units();
}

void reset_event_units_for_load() {
  reset_channels_if_in_use();
  if (event_coverage_hooks.reset_units) event_coverage_hooks.reset_units();
}

int16_t reprogram_event(SymbolEntry* e) {
  if (!e) return 1;
  // The slots are emptied without releasing channels, since the reset has already freed those.
  // Left as they were, they would make program_event believe the uses are held and skip
  // take_channel.
  for (int8_t& use : e->channel_uses) use = CHANNEL_FREE;
  return program_event(*e);
}
