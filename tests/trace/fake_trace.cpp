/*
 * Plays the board's trace memory at the level of single port accesses, so that the trace code
 * under test runs unchanged against frames a test has made up. Tests fill the shared `fake_trace`
 * through `record`, using the frame builders at the end. The code under test then selects a frame
 * by writing the index ports and reads its bytes back one port at a time. Accesses in both
 * directions go to one log in the order they happen, which the counting helpers search afterwards.
 * `install_fake_trace` has to come before `record`, since it replaces the whole object.
 */
#include "tests/trace/fake_trace.h"

#include "platform/port_backend.h"
#include "target/board.h"
#include "trace/trace_buffer.h"

FakeTrace fake_trace;

namespace {

uint8_t fake_read(uint16_t port) {
  FakeTrace& t = fake_trace;
  // The mask keeps the subscript inside the 8192 frames for whatever value a test puts into
  // `index`.
  const FakeFrame& f = t.frames[t.index & 0x1FFF];
  uint8_t value = 0xFF;
  switch (port) {
    case 0x182: value = static_cast<uint8_t>(f.address); break;
    case 0x183: value = static_cast<uint8_t>(f.address >> 8); break;
    case 0x184: value = static_cast<uint8_t>(f.address >> 16); break;
    case 0x185: value = static_cast<uint8_t>(f.data); break;
    case 0x186: value = static_cast<uint8_t>(f.data >> 8); break;
    case 0x187: value = f.status; break;
    case 0x188: value = f.flags; break;
    case 0x190: value = static_cast<uint8_t>(t.pointer); break;
    case 0x191:
      // The high pointer byte shares its port with the wrap flags: pointer 0x1234 with `wrap5` set
      // reads as 0x34 at 0x190 and 0x32 here.
      value = static_cast<uint8_t>(((t.pointer >> 8) & 0x1F) | (t.wrap5 ? 0x20 : 0) | (t.wrap6 ? 0x40 : 0));
      break;
    default: break;
  }
  t.log.push_back({false, port, value});
  return value;
}

void fake_write(uint16_t port, uint8_t value) {
  FakeTrace& t = fake_trace;
  t.log.push_back({true, port, value});
  // `written` has 0xD0 entries, so the upper bound is what keeps the subscript in range; later
  // ports reach only the log.
  if (port >= 0x100 && port < 0x1D0) t.written[port - 0x100] = value;
  if (port == 0x180) t.index = static_cast<uint16_t>((t.index & 0x1F00) | value);
  if (port == 0x181) {
    t.index = static_cast<uint16_t>((t.index & 0x00FF) | ((value & 0x1F) << 8));
    // Bit 7 copies the index just completed into the write pointer, so the low byte must be
    // written first: 0x34 to 0x180, then 0x92 to 0x181, sets both to 0x1234.
    if (value & 0x80) {
      t.pointer = t.index;
      t.wrap5 = t.wrap6 = false;
    }
  }
  if (port == 0x189) t.hold = (value & 1) != 0;
}

uint16_t fake_attach(std::string&) { return 1; }
void fake_spin(uint32_t) {}
void fake_idle(uint64_t) {}

const PortBackend fake_trace_backend = {"fake-trace", fake_attach, fake_read,
                                        fake_write,   fake_spin,   fake_idle};

}  // namespace

void FakeTrace::record(const std::vector<FakeFrame>& newest_last) {
  uint16_t at = 2;
  // Three frames land in slots 2, 3 and 4 and leave the pointer at 5, so point 1 is the slot just
  // below the pointer. Slots not written keep their earlier frames.
  for (const FakeFrame& f : newest_last) frames[at++ & 0x1FFF] = f;
  pointer = static_cast<uint16_t>(at & 0x1FFF);
  wrap5 = wrap6 = false;
}

std::vector<FakePortAccess> FakeTrace::writes_to(uint16_t port) const {
  std::vector<FakePortAccess> out;
  for (const FakePortAccess& a : log)
    if (a.write && a.port == port) out.push_back(a);
  return out;
}

int FakeTrace::reads_of(uint16_t port) const {
  int n = 0;
  for (const FakePortAccess& a : log)
    if (!a.write && a.port == port) ++n;
  return n;
}

void install_fake_trace() {
  fake_trace = FakeTrace{};
  board_reset_state();
  reset_trace_buffer();
  install_port_backend(&fake_trace_backend);
}

FakeFrame fetch(uint32_t address, uint16_t data) { return FakeFrame{0x0E, address, data, 0x0F}; }
FakeFrame data_read(uint32_t address, uint16_t data) { return FakeFrame{0x0D, address, data, 0x0F}; }
FakeFrame data_write(uint32_t address, uint16_t data) { return FakeFrame{0x05, address, data, 0x0F}; }
FakeFrame byte_write(uint32_t address, uint8_t data) {
  // The odd byte on the lower strobe, the even one on the upper.
  const bool odd = (address & 1) != 0;
  // Byte 0x5A at 0x3001 becomes status 0x15, address 0x3000, data 0x005A; 0xA5 at 0x3002 becomes
  // status 0x25, data 0xA500.
  return FakeFrame{static_cast<uint8_t>(0x05 | (odd ? 0x10 : 0x20)), address & ~1u,
                   static_cast<uint16_t>(odd ? data : data << 8), 0x0F};
}
FakeFrame acknowledge(uint8_t level) {
  // Level 5 gives address 0xFFFFFB and vector number 29 (0x1D).
  return FakeFrame{0x1F, 0xFFFFF1u | (static_cast<uint32_t>(level) << 1), static_cast<uint16_t>(24 + level),
                   0x0F};
}
FakeFrame paused(FakeFrame frame) {
  frame.flags |= 0x20;
  return frame;
}
FakeFrame marked(FakeFrame frame, uint8_t flags) {
  // Replaces all the flags, so a pause mark survives only if `paused` is applied outside `marked`.
  frame.flags = flags;
  return frame;
}
