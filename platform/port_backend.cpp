// Backend selection and the two hardware calls.
#include "platform/port_backend.h"

const PortBackend* port_backend = nullptr;

void install_port_backend(const PortBackend* backend) { port_backend = backend; }

uint8_t inp(uint16_t port) { return port_backend ? port_backend->read(port) : 0xFF; }

void outp(uint16_t port, uint8_t value) {
  if (port_backend) port_backend->write(port, value);
}

uint32_t port_send_polled(uint16_t status_port, uint8_t ready, uint16_t data_port, const uint8_t* bytes,
                          uint32_t count, uint8_t& status) {
  // A backend's own transfer replaces the loop below entirely, so it must keep the same return
  // value and status rules.
  if (port_backend && port_backend->send_polled)
    return port_backend->send_polled(status_port, ready, data_port, bytes, count, &status);
  for (uint32_t i = 0; i < count; ++i) {
    status = inp(status_port);
    // Byte i has not been written yet, so i counts the bytes sent: if the third status read shows
    // no ready bit, the result is 2 and the caller can go on from bytes + 2.
    if (!(status & ready)) return i;
    outp(data_port, bytes[i]);
  }
  return count;
}

uint32_t port_receive_polled(uint16_t status_port, uint8_t ready, uint8_t refuse, uint16_t data_port,
                             uint8_t* bytes, uint32_t count, uint8_t& status) {
  if (port_backend && port_backend->receive_polled)
    return port_backend->receive_polled(status_port, ready, refuse, data_port, bytes, count, &status);
  for (uint32_t i = 0; i < count; ++i) {
    status = inp(status_port);
    // The test comes before the data port is read, so a refused byte is not fetched. With no
    // backend installed the status reads 0xFF, and any non-zero refuse mask ends the transfer at
    // 0.
    if (!(status & ready) || (status & refuse)) return i;
    bytes[i] = inp(data_port);
  }
  return count;
}

void port_write_list(const uint16_t* ports, const uint8_t* values, uint32_t count) {
  if (port_backend && port_backend->write_list) {
    port_backend->write_list(ports, values, count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) outp(ports[i], values[i]);
}

void port_spin(uint32_t steps) {
  if (port_backend && port_backend->spin) port_backend->spin(steps);
}

void port_idle(uint64_t wall_us) {
  if (port_backend && port_backend->idle) port_backend->idle(wall_us);
}

uint16_t start_port_backend(const PortBackendConfig& config, std::string& message) {
  const PortBackend* chosen = nullptr;
  if (config.backend == "sim") {
    // Must come before the attach call below, which powers up the board from this stored
    // configuration.
    sim_backend_configure(config);
    chosen = &port_backend_sim;
  } else if (config.backend == "isa") {
#ifdef KEV_HAVE_ISA_BACKEND
    chosen = &port_backend_isa;
#else
    message = "the isa board backend exists only on x86 Linux";
    return 0;
#endif
  } else {
    message = "unknown board backend \"" + config.backend + "\"";
    return 0;
  }
  // The backend becomes current only after a successful attach; on failure port_backend keeps its
  // earlier value and message holds the reason.
  if (!chosen->attach(message)) return 0;
  port_backend = chosen;
  return 1;
}
