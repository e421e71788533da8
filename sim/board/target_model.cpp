// Target model: the default target and the model file reader.
#include "sim/board/target_model.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

constexpr uint64_t ADDRESS_SPACE = 0x1000000;  // 24-bit bus

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Decimal, or hexadecimal with "0x" / "$"; an optional K or M multiplier when
// `allow_suffix` is set.  Rejects anything else, and values above 2^32-1.
bool parse_number(const std::string& word, bool allow_suffix, uint64_t& out) {
  std::string s = word;
  uint64_t mult = 1;
  if (allow_suffix && !s.empty()) {
    char last = char(std::toupper(static_cast<unsigned char>(s.back())));
    bool hex_prefix = s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0 || s[0] == '$';
    // In a hexadecimal number no suffix is taken (no ambiguity with digits).
    if (!hex_prefix && (last == 'K' || last == 'M')) {
      mult = last == 'K' ? 1024 : 1024 * 1024;
      s.pop_back();
    }
  }
  unsigned base = 10;
  size_t i = 0;
  if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) {
    base = 16;
    i = 2;
  } else if (!s.empty() && s[0] == '$') {
    base = 16;
    i = 1;
  }
  if (i >= s.size()) return false;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    int c = std::tolower(static_cast<unsigned char>(s[i]));
    unsigned d;
    if (c >= '0' && c <= '9')
      d = unsigned(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = unsigned(c - 'a' + 10);
    else
      return false;
    v = v * base + d;
    if (v > 0xFFFFFFFFull) return false;
  }
  v *= mult;
  if (v > 0xFFFFFFFFull) return false;
  out = v;
  return true;
}

// Clock in MHz: digits with at most three decimals, 0 < f <= 100.
bool parse_mhz(const std::string& s, uint32_t& hz) {
  uint64_t whole = 0, frac = 0;
  int frac_digits = 0;
  bool dot = false, any = false;
  for (char ch : s) {
    if (ch == '.' && !dot) {
      dot = true;
      continue;
    }
    if (ch < '0' || ch > '9') return false;
    any = true;
    if (dot) {
      if (++frac_digits > 3) return false;
      frac = frac * 10 + uint64_t(ch - '0');
    } else {
      whole = whole * 10 + uint64_t(ch - '0');
      if (whole > 100) return false;
    }
  }
  if (!any) return false;
  while (frac_digits < 3) {
    frac *= 10;
    ++frac_digits;
  }
  uint64_t v = whole * 1000000 + frac * 1000;
  if (v == 0 || v > 100000000) return false;
  hz = uint32_t(v);
  return true;
}

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace

void target_default(TargetModel& model) {
  model = TargetModel{};
  TargetRegion ram;
  ram.base = 0;
  ram.size = 0x100000;
  ram.bytes.assign(ram.size, 0);
  model.regions.push_back(std::move(ram));
}

uint16_t target_parse(const std::string& text, const std::string& name, const std::string& folder,
                      TargetModel& model, std::string& error) {
  TargetModel m;
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  auto fail = [&](const std::string& what) -> uint16_t {
    error = name + ":" + std::to_string(line_no) + ": " + what;
    return 0;
  };
  while (std::getline(in, line)) {
    ++line_no;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream ws(line);
    std::vector<std::string> w;
    for (std::string t; ws >> t;) w.push_back(t);
    if (w.empty()) continue;
    std::string key = lower(w[0]);
    if (key == "power") {
      if (w.size() != 2) return fail("expected: power on|off");
      std::string v = lower(w[1]);
      if (v == "on")
        m.powered = true;
      else if (v == "off")
        m.powered = false;
      else
        return fail("power must be on or off, not \"" + w[1] + "\"");
    } else if (key == "clock") {
      if (w.size() != 2) return fail("expected: clock MHZ");
      if (!parse_mhz(w[1], m.clock_hz)) return fail("bad clock \"" + w[1] + "\" (MHz, up to 100)");
    } else if (key == "ram" || key == "rom") {
      if (w.size() < 3 || w.size() > 4) return fail("expected: " + key + " BASE SIZE [IMAGE]");
      uint64_t base, size;
      if (!parse_number(w[1], false, base)) return fail("bad base address \"" + w[1] + "\"");
      if (!parse_number(w[2], true, size)) return fail("bad size \"" + w[2] + "\"");
      if (size == 0) return fail("region size is 0");
      if (base >= ADDRESS_SPACE || base + size > ADDRESS_SPACE)
        return fail("region does not fit in the 24-bit address space");
      for (const TargetRegion& r : m.regions)
        if (base < uint64_t(r.base) + r.size && uint64_t(r.base) < base + size)
          return fail("region overlaps an earlier region");
      TargetRegion r;
      r.base = uint32_t(base);
      r.size = uint32_t(size);
      r.rom = key == "rom";
      r.bytes.assign(r.size, r.rom ? 0xFF : 0x00);
      if (w.size() == 4) {
        std::string path = w[3];
        if (!path.empty() && path[0] != '/' && !folder.empty()) path = folder + "/" + path;
        std::string image;
        if (!read_file(path, image)) return fail("cannot read image file \"" + w[3] + "\"");
        if (image.size() > r.size) return fail("image file \"" + w[3] + "\" is larger than the region");
        for (size_t i = 0; i < image.size(); ++i) r.bytes[i] = uint8_t(image[i]);
      }
      m.regions.push_back(std::move(r));
    } else if (key == "interrupt") {
      if (w.size() < 2 || w.size() > 3) return fail("expected: interrupt LEVEL [PERIOD_US]");
      uint64_t level, period = 0;
      if (!parse_number(w[1], false, level) || level < 1 || level > 7)
        return fail("interrupt level must be 1 to 7");
      if (w.size() == 3 && (!parse_number(w[2], false, period) || period == 0))
        return fail("bad interrupt period \"" + w[2] + "\" (microseconds, above 0)");
      InterruptSource s;
      s.level = uint8_t(level);
      s.period_us = uint32_t(period);
      s.pending = period == 0;
      m.sources.push_back(s);
    } else if (key == "pin") {
      if (w.size() != 3) return fail("expected: pin BERR|RESET|HALT|BR high|low");
      std::string p = lower(w[1]), v = lower(w[2]);
      uint8_t bit;
      if (p == "berr")
        bit = PIN_BERR;
      else if (p == "reset")
        bit = PIN_RESET;
      else if (p == "halt")
        bit = PIN_HALT;
      else if (p == "br")
        bit = PIN_BR;
      else
        return fail("unknown pin \"" + w[1] + "\"");
      if (v == "high")
        m.pin_levels |= bit;
      else if (v == "low")
        m.pin_levels &= uint8_t(~bit);
      else
        return fail("pin level must be high or low, not \"" + w[2] + "\"");
    } else if (key == "extin") {
      if (w.size() != 2) return fail("expected: extin high|low");
      std::string v = lower(w[1]);
      if (v == "high")
        m.external_input_high = true;
      else if (v == "low")
        m.external_input_high = false;
      else
        return fail("extin level must be high or low, not \"" + w[1] + "\"");
    } else {
      return fail("unknown setting \"" + w[0] + "\"");
    }
  }
  model = std::move(m);
  return 1;
}

uint16_t target_load(const std::string& path, TargetModel& model, std::string& error) {
  std::string text;
  if (!read_file(path, text)) {
    error = path + ": cannot open the target model file";
    return 0;
  }
  std::string folder;
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) folder = path.substr(0, slash == 0 ? 1 : slash);
  return target_parse(text, path, folder, model, error);
}

TargetRegion* target_region_at(TargetModel& model, uint32_t address) {
  if (model.last_region >= 0) {
    TargetRegion& r = model.regions[size_t(model.last_region)];
    if (address - r.base < r.size) return &r;
  }
  for (size_t i = 0; i < model.regions.size(); ++i) {
    TargetRegion& r = model.regions[i];
    if (address - r.base < r.size) {
      model.last_region = int(i);
      return &r;
    }
  }
  return nullptr;
}

uint8_t target_irq_level(const TargetModel& model) {
  uint8_t level = 0;
  for (const InterruptSource& s : model.sources)
    if (s.pending && s.level > level) level = s.level;
  return level;
}
