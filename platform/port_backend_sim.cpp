// The sim backend: the simulated board linked into the program. This is the
// one host file that includes a header of the board model.
#include "platform/port_backend.h"

#ifdef KEV_HAVE_SIMBOARD
#include "sim/board/board.h"
#endif

namespace {

#ifdef KEV_HAVE_SIMBOARD
// Filled by sim_backend_configure and read by sim_attach, which is why configuring has to come
// first.
BoardConfig sim_config;

uint16_t sim_attach(std::string& message) {
  std::string error;
  if (!board_init(sim_config, &error)) {
    // The board's own reason wins; the general text ensures that a failure never leaves the
    // message empty.
    message = error.empty() ? "the simulated board did not power up" : error;
    return 0;
  }
  return 1;
}
// A port access goes straight to the board's decoder.
uint8_t (*const sim_read)(uint16_t) = board_in;
void (*const sim_write)(uint16_t, uint8_t) = board_out;
// The host's counting loops cost simulated time only: never real sleeping.
void sim_spin(uint32_t steps) { board_delay(steps); }
void sim_idle(uint64_t wall_us) { board_idle(wall_us); }
uint32_t sim_send_polled(uint16_t status_port, uint8_t ready, uint16_t data_port, const uint8_t* bytes,
                         uint32_t count, uint8_t* status) {
  // The record passes status as a pointer and the board call takes the object itself, so status
  // must not be null here.
  return board_out_polled(status_port, ready, data_port, bytes, count, *status);
}
uint32_t sim_receive_polled(uint16_t status_port, uint8_t ready, uint8_t refuse, uint16_t data_port,
                            uint8_t* bytes, uint32_t count, uint8_t* status) {
  return board_in_polled(status_port, ready, refuse, data_port, bytes, count, *status);
}
void sim_write_list(const uint16_t* ports, const uint8_t* values, uint32_t count) {
  board_out_list(ports, values, count);
}
#else
// Without the board model attach always fails, so start_port_backend never selects this backend;
// the stubs below only let the record at the end be built.
uint16_t sim_attach(std::string& message) {
  message = "the simulated board is not part of this build";
  return 0;
}
uint8_t sim_read(uint16_t) { return 0xFF; }
void sim_write(uint16_t, uint8_t) {}
void sim_spin(uint32_t) {}
void sim_idle(uint64_t) {}
// A result of 0 means that no byte was moved, and status is left untouched.
uint32_t sim_send_polled(uint16_t, uint8_t, uint16_t, const uint8_t*, uint32_t, uint8_t*) { return 0; }
uint32_t sim_receive_polled(uint16_t, uint8_t, uint8_t, uint16_t, uint8_t*, uint32_t, uint8_t*) { return 0; }
void sim_write_list(const uint16_t*, const uint8_t*, uint32_t) {}
#endif

}  // namespace

void sim_backend_configure(const PortBackendConfig& config) {
#ifdef KEV_HAVE_SIMBOARD
  sim_config.cpu_model = config.cpu_model;
  sim_config.emulation_kb = config.emulation_kb;
  sim_config.target_file = config.target_file;
  sim_config.pace = config.realtime ? PACE_REALTIME : PACE_FAST;
#else
  (void)config;
#endif
}

// The values are matched to the PortBackend fields by position, so their order must follow the
// struct. The last three are optional there and would be null if left out.
const PortBackend port_backend_sim = {"sim",    sim_attach,      sim_read,           sim_write,     sim_spin,
                                      sim_idle, sim_send_polled, sim_receive_polled, sim_write_list};
