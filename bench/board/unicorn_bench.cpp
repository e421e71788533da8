// unicorn_bench IMAGE: the reference point of the whole-board benchmark. It
// runs the same flat 68000 image (bench/cpu/workload.bin) on Unicorn, a
// QEMU-based JIT, with a code hook on every instruction and a memory hook on
// every data read and write, and reports the speed in the form boardbench
// uses (D0, instructions, seconds, mips).
//
// The hooks do the kind of work the board's analysis units do per cycle, kept
// small: the code hook counts the instruction and sets its word's bit in a
// coverage bitmap; the memory hook stores the access (address, size, value,
// direction) in a ring of 8192 frames, as the trace memory does. Unicorn
// shows the memory hook data accesses only (no instruction fetches, no
// prefetch), so it sees fewer events than the board does.
//
// The image's reset vectors give SSP and PC; the run ends when the PC reaches
// the first STOP after the entry point (the image's start-up ends in STOP).
#include <unicorn/unicorn.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr uint32_t RAM_BYTES = 16u << 20;
constexpr uint32_t RING_FRAMES = 8192;
constexpr uint16_t STOP_OPCODE = 0x4E72;
constexpr uint32_t STOP_SEARCH_LIMIT = 4096;  // bytes after the entry point

struct Observer {
  uint64_t instructions = 0;
  std::vector<uint8_t> coverage = std::vector<uint8_t>(RAM_BYTES / 16, 0);  // one bit per word
  std::array<uint64_t, RING_FRAMES> ring{};
  uint64_t accesses = 0;
};

void on_code(uc_engine*, uint64_t address, uint32_t, void* user) {
  Observer& o = *static_cast<Observer*>(user);
  ++o.instructions;
  const uint64_t word = (address & (RAM_BYTES - 1)) >> 1;
  o.coverage[word >> 3] = static_cast<uint8_t>(o.coverage[word >> 3] | (1u << (word & 7)));
}

void on_memory(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t value, void* user) {
  Observer& o = *static_cast<Observer*>(user);
  const uint64_t frame = (address & 0xFFFFFFu) | (static_cast<uint64_t>(value & 0xFFFFFFFF) << 24) |
                         (static_cast<uint64_t>(size) << 56) | (type == UC_MEM_WRITE ? 1ull << 63 : 0);
  o.ring[o.accesses % RING_FRAMES] = frame;
  ++o.accesses;
}

uint32_t be32(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<uint32_t>(v[at] << 24 | v[at + 1] << 16 | v[at + 2] << 8 | v[at + 3]);
}

int fail(const char* what, uc_err e = UC_ERR_OK) {
  std::fprintf(stderr, "unicorn_bench: %s%s%s\n", what, e == UC_ERR_OK ? "" : ": ",
               e == UC_ERR_OK ? "" : uc_strerror(e));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: unicorn_bench IMAGE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail("cannot open the image");
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (image.size() < 8 || image.size() > RAM_BYTES) return fail("the image must hold 8 bytes to 16 MB");
  const uint32_t ssp = be32(image, 0);
  const uint32_t entry = be32(image, 4);
  uint32_t stop_at = 0;
  for (uint32_t a = entry; a + 1 < image.size() && a < entry + STOP_SEARCH_LIMIT; a += 2) {
    if ((image[a] << 8 | image[a + 1]) == STOP_OPCODE) {
      stop_at = a;
      break;
    }
  }
  if (stop_at == 0) return fail("no STOP after the entry point");

  uc_engine* uc = nullptr;
  uc_err e = uc_open(UC_ARCH_M68K, UC_MODE_BIG_ENDIAN, &uc);
  if (e != UC_ERR_OK) return fail("uc_open", e);
  e = uc_ctl_set_cpu_model(uc, UC_CPU_M68K_M68000);
  if (e != UC_ERR_OK) return fail("68000 model", e);
  if ((e = uc_mem_map(uc, 0, RAM_BYTES, UC_PROT_ALL)) != UC_ERR_OK) return fail("uc_mem_map", e);
  if ((e = uc_mem_write(uc, 0, image.data(), image.size())) != UC_ERR_OK) return fail("uc_mem_write", e);
  int sr = 0x2700;
  int sp = static_cast<int>(ssp);
  uc_reg_write(uc, UC_M68K_REG_SR, &sr);
  uc_reg_write(uc, UC_M68K_REG_A7, &sp);

  Observer observer;
  uc_hook code_hook;
  uc_hook memory_hook;
  if ((e = uc_hook_add(uc, &code_hook, UC_HOOK_CODE, reinterpret_cast<void*>(on_code), &observer, 1, 0)) !=
      UC_ERR_OK)
    return fail("code hook", e);
  if ((e = uc_hook_add(uc, &memory_hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                       reinterpret_cast<void*>(on_memory), &observer, 1, 0)) != UC_ERR_OK)
    return fail("memory hook", e);

  const auto t0 = std::chrono::steady_clock::now();
  e = uc_emu_start(uc, entry, stop_at, 0, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (e != UC_ERR_OK) return fail("the run failed", e);
  int d0 = 0;
  uc_reg_read(uc, UC_M68K_REG_D0, &d0);
  uc_close(uc);
  std::printf("D0=%08X instructions=%llu seconds=%.3f mips=%.1f accesses=%llu\n", static_cast<uint32_t>(d0),
              static_cast<unsigned long long>(observer.instructions), seconds,
              static_cast<double>(observer.instructions) / seconds / 1e6,
              static_cast<unsigned long long>(observer.accesses));
  return 0;
}
