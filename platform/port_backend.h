// Port access to the emulator board.
//
// The board is reached only through byte-wide ISA I/O ports 0x100-0x1CF. All
// host code goes through inp() and outp() plus the counted delay loops; they
// dispatch to one port backend chosen once at start-up:
//   sim  the simulated board linked into this program (the default);
//   isa  real ISA ports on Linux x86 through ioperm/inb/outb (needs root).
// Tests install a backend of their own with install_port_backend().
#pragma once
#include <cstdint>
#include <string>

// One way of reaching the board: a plain record of function pointers.
struct PortBackend {
  const char* name;
  // Prepares the backend (permission, power-up). Non-zero on success; on
  // failure a one-line reason is stored in `message`.
  uint16_t (*attach)(std::string& message);
  uint8_t (*read)(uint16_t port);
  void (*write)(uint16_t port, uint8_t value);
  // A counted busy loop of `steps` passes. One pass is taken as one
  // microsecond: on the simulated board it becomes simulated time, on real
  // hardware a busy wait of that length.
  void (*spin)(uint32_t steps);
  // The host waited idle for a key and `wall_us` microseconds of wall-clock
  // time passed; lets a simulated board run the user program meanwhile.
  void (*idle)(uint64_t wall_us);
  // Optional polled transfers (see port_send_polled, port_receive_polled):
  // the same port accesses in the same order, made without a call through
  // this record per access. Null: made access by access with read and write.
  uint32_t (*send_polled)(uint16_t status_port, uint8_t ready, uint16_t data_port, const uint8_t* bytes,
                          uint32_t count, uint8_t* status) = nullptr;
  uint32_t (*receive_polled)(uint16_t status_port, uint8_t ready, uint8_t refuse, uint16_t data_port,
                             uint8_t* bytes, uint32_t count, uint8_t* status) = nullptr;
  // Optional list of writes (see port_write_list): the same writes in the
  // same order in one call. Null: made one by one with write.
  void (*write_list)(const uint16_t* ports, const uint8_t* values, uint32_t count) = nullptr;
};

extern const PortBackend port_backend_sim;
#if defined(__x86_64__) || defined(__i386__)
#define KEV_HAVE_ISA_BACKEND 1
extern const PortBackend port_backend_isa;
#endif

// Why the isa backend cannot reach the board's ports 0x100-0x1CF, from the
// errno of the failed ioperm call.
std::string isa_port_access_message(int err);

// The backend in use; null until one is selected or installed.
extern const PortBackend* port_backend;

// Installs a backend without attaching it (tests, benchmarks).
void install_port_backend(const PortBackend* backend);

// How to reach the board, from the command-line options.
struct PortBackendConfig {
  std::string backend = "sim";  // "sim" or "isa"
  int cpu_model = 68000;        // simulated board: 68000 or 68010
  int emulation_kb = 512;       // simulated board: 0..512 in steps of 64
  std::string target_file;      // simulated board: target model file, empty = default
  bool realtime = false;        // simulated board: idle waits follow the wall clock
};

// Selects the backend named in the configuration, sets up the simulated
// board from it and attaches it. Non-zero on success; otherwise `message`
// says why (unknown backend, no permission for the ports, bad board
// configuration).
uint16_t start_port_backend(const PortBackendConfig& config, std::string& message);

// The two hardware calls. Before a backend is attached, reads float high
// (0xFF, as an undecoded ISA port reads) and writes go nowhere.
uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
// A polled transfer of `count` bytes to `data_port`: for each byte one read
// of `status_port`, then, when it shows a bit of `ready`, one write of the
// byte. Stops after the first status read without a ready bit. Returns the
// bytes written; `status` is the last status read (left alone when none).
uint32_t port_send_polled(uint16_t status_port, uint8_t ready, uint16_t data_port, const uint8_t* bytes,
                          uint32_t count, uint8_t& status);
// The other way: for each byte one read of `status_port`, then, when it
// shows a bit of `ready` and none of `refuse`, one read of `data_port` into
// the buffer. Stops after the first status read that does not.
uint32_t port_receive_polled(uint16_t status_port, uint8_t ready, uint8_t refuse, uint16_t data_port,
                             uint8_t* bytes, uint32_t count, uint8_t& status);
// `count` writes in one call: values[i] to ports[i], in order, as that many
// outp calls would make them (the isa backend makes exactly those).
void port_write_list(const uint16_t* ports, const uint8_t* values, uint32_t count);
// A counted busy loop of `steps` passes (see PortBackend::spin).
void port_spin(uint32_t steps);
// Called by the keyboard wait after each idle poll (see PortBackend::idle).
void port_idle(uint64_t wall_us);

// Used by start_port_backend: hands the configuration to the simulated board
// before it is attached (defined beside the sim backend).
void sim_backend_configure(const PortBackendConfig& config);
