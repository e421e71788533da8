// libFuzzer target for the target model file: any bytes as the text of a
// model file, parsed by target_parse with the folder of the transcripts'
// fixtures, so that image names can find real files there (and
// absolute names any file, a device or a large file included). Traps when
//   - a text that fails leaves no message of the form "NAME:LINE: what" or
//     "NAME: what", or changes the model it was given;
//   - a text that is taken has no setting, or gives a model with a region
//     of size 0, regions out of address order, overlapping or outside the
//     24-bit address space, a region whose memory is not its size, an
//     interrupt level outside 1..7, or a clock outside 0..100 MHz;
//   - a lookup of the first, the last and the next byte of each region
//     does not find that region (or finds one where there is none).
// Reading an image is bounded by the region's size (at most 16 MB), so a
// device or a huge file as the image must be refused, never read on.
// Sources: sim/board/target_model.cpp
#include <cstdint>
#include <string>

#include "sim/board/target_model.h"

namespace {

const std::string NAME = "model.txt";
const std::string FOLDER = std::string(KEV_SOURCE_DIR) + "/tests/transcripts/fixtures";

bool has_setting(const std::string& text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    if (line.find_first_not_of(" \t\r\v\f") != std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

// "NAME:LINE: what" or "NAME: what", with some text for the what.
bool well_formed_error(const std::string& error) {
  if (error.compare(0, NAME.size() + 1, NAME + ":") != 0) return false;
  size_t p = NAME.size() + 1;
  while (p < error.size() && error[p] >= '0' && error[p] <= '9') ++p;
  if (p > NAME.size() + 1) {
    if (p >= error.size() || error[p] != ':') return false;
    ++p;
  }
  return p + 1 < error.size() && error[p] == ' ';
}

void check_model(TargetModel& model) {
  uint64_t previous_end = 0;
  for (size_t i = 0; i < model.regions.size(); ++i) {
    const TargetRegion& r = model.regions[i];
    if (r.size == 0 || r.base < previous_end || uint64_t{r.base} + r.size > 0x1000000) __builtin_trap();
    if (r.bytes.size() != r.size) __builtin_trap();
    previous_end = uint64_t{r.base} + r.size;
  }
  for (size_t i = 0; i < model.regions.size(); ++i) {
    TargetRegion& r = model.regions[i];
    if (target_region_at(model, r.base) != &r) __builtin_trap();
    if (target_region_at(model, r.base + r.size - 1) != &r) __builtin_trap();
    const uint32_t after = r.base + r.size;
    TargetRegion* next = i + 1 < model.regions.size() ? &model.regions[i + 1] : nullptr;
    TargetRegion* found = target_region_at(model, after);
    if (found != (next && next->base == after ? next : nullptr)) __builtin_trap();
  }
  for (const InterruptSource& s : model.sources)
    if (s.level < 1 || s.level > 7) __builtin_trap();
  if (model.clock_hz == 0 || model.clock_hz > 100000000) __builtin_trap();
  const uint8_t level = target_irq_level(model);
  if (level > 7) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TargetModel model;
  model.clock_hz = 1;  // a mark: a failed parse must leave the model alone
  std::string error;
  if (!target_parse(text, NAME, FOLDER, model, error)) {
    if (!well_formed_error(error)) __builtin_trap();
    if (model.clock_hz != 1 || !model.regions.empty()) __builtin_trap();
    return 0;
  }
  if (!has_setting(text)) __builtin_trap();
  check_model(model);
  return 0;
}
