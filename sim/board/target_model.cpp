// Target model: the default target and the model file reader.
#include "sim/board/target_model.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

constexpr uint64_t ADDRESS_SPACE = 0x1000000;  // 24-bit bus
constexpr size_t MODEL_TEXT_LIMIT = 1 << 20;   // longest model file read, bytes

std::string lower(std::string s) {
  // std::tolower is undefined for negative values, so a char above 0x7F has to pass through
  // unsigned char first.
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
      // Dropping the suffix leaves plain digits for the loop below: "64K" becomes 64 with mult
      // 1024, giving 65536.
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
  // Catches words with no digits at all: an empty word, a bare "0x" or "$", or a lone "K" whose
  // suffix was just removed.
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
    // Testing after each digit keeps v below 2^32 before the next multiplication, so a digit
    // string of any length cannot wrap the 64-bit value.
    if (v > 0xFFFFFFFFull) return false;
  }
  v *= mult;
  // The multiplier can push an accepted number over the limit: "4096M" is exactly 2^32 and is
  // refused, while "4095M" passes. `out` is written only on success.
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
      // Stopping as soon as the whole part passes 100 also keeps a long run of digits from
      // overflowing.
      if (whole > 100) return false;
    }
  }
  // A lone "." has no digit and is refused, while "8." and ".5" are both accepted.
  if (!any) return false;
  // Scales the fraction to thousandths of a MHz. For "12.5", frac goes from 5 to 500, and the
  // result is 12000000 + 500 * 1000 = 12500000 Hz.
  while (frac_digits < 3) {
    frac *= 10;
    ++frac_digits;
  }
  uint64_t v = whole * 1000000 + frac * 1000;
  // The whole part alone does not settle the upper bound: "100.001" gets this far and is refused
  // here.
  if (v == 0 || v > 100000000) return false;
  hz = uint32_t(v);
  return true;
}

// What a bounded read of a file found.
enum FileRead { FILE_READ, FILE_MISSING, FILE_DIRECTORY, FILE_NOT_REGULAR, FILE_TOO_LARGE, FILE_UNREADABLE };

// Reads a regular file of at most `limit` bytes into `out`.  Directories and
// devices are refused before they are opened, and never more than `limit` + 1
// bytes are read, so neither /dev/zero nor a huge file can exhaust memory.
FileRead read_bounded(const std::string& path, size_t limit, std::string& out) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st)) return FILE_MISSING;
  if (std::filesystem::is_directory(st)) return FILE_DIRECTORY;
  if (!std::filesystem::is_regular_file(st)) return FILE_NOT_REGULAR;
  std::ifstream in(path, std::ios::binary);
  // A file that exists but cannot be opened is reported the same way as a missing one.
  if (!in) return FILE_MISSING;
  out.clear();
  std::array<char, 65536> chunk;
  while (out.size() <= limit) {
    // Asking for one byte beyond the limit tells a file of exactly `limit` bytes, which ends
    // first, from a longer one. The loop condition keeps this at 1 or more.
    const size_t want = std::min(chunk.size(), limit + 1 - out.size());
    in.read(chunk.data(), std::streamsize(want));
    // The last read usually comes up short and sets both eof and fail, but gcount still gives the
    // bytes delivered, so they are appended before the stream state is tested.
    out.append(chunk.data(), size_t(in.gcount()));
    if (in.bad()) return FILE_UNREADABLE;
    if (in.eof()) break;
  }
  return out.size() > limit ? FILE_TOO_LARGE : FILE_READ;
}

// Fills a region from its image file; returns what is wrong, or "".
std::string load_image(const std::string& word, const std::string& folder, TargetRegion& r) {
  std::string path = word;
  // Only a relative path is joined to the folder: "rom.bin" with folder "boards" becomes
  // "boards/rom.bin". With an empty folder it stays relative to the working directory.
  if (!path.empty() && path[0] != '/' && !folder.empty()) path = folder + "/" + path;
  std::string image;
  const std::string named = "image file \"" + word + "\"";
  switch (read_bounded(path, r.size, image)) {
    case FILE_READ: break;
    case FILE_MISSING: return "cannot read " + named;
    case FILE_DIRECTORY: return named + " is a directory";
    case FILE_NOT_REGULAR: return named + " is not a regular file";
    case FILE_TOO_LARGE: return named + " is larger than the region";
    case FILE_UNREADABLE: return "cannot read " + named;
  }
  if (image.empty()) return named + " is empty";
  // The caller must already have sized r.bytes to r.size; the read limit then keeps every index in
  // range. Bytes beyond a shorter image keep their fill value.
  for (size_t i = 0; i < image.size(); ++i) r.bytes[i] = uint8_t(image[i]);
  return "";
}

// The regions read so far, by base address: end (exclusive) and line number.
struct RegionSpan {
  uint64_t end;
  int line;
};
using RegionIndex = std::map<uint64_t, RegionSpan>;

// The line of a region that shares a byte with [base, end), or 0.  Two
// neighbours in address order are all that can overlap a new region, so each
// check costs O(log n).
int overlapping_line(const RegionIndex& index, uint64_t base, uint64_t end) {
  // Relies on the indexed regions being disjoint, which holds because target_parse adds one only
  // after this check returns 0. With 0-0x1000 and 0x4000-0x5000 indexed, a new 0x800-0x2000 clears
  // the next region but hits the previous one, whose end 0x1000 is above 0x800. Ends are
  // exclusive, so regions that merely touch are accepted.
  auto next = index.lower_bound(base);
  if (next != index.end() && next->first < end) return next->second.line;
  if (next != index.begin()) {
    auto previous = std::prev(next);
    if (previous->second.end > base) return previous->second.line;
  }
  // Line numbers start at 1, so 0 is free to mean no overlap.
  return 0;
}

}  // namespace

void target_default(TargetModel& model) {
  // Also puts last_region back to -1, so no index into an earlier region list survives.
  model = TargetModel{};
  TargetRegion ram;
  ram.base = 0;
  ram.size = 0x100000;
  ram.bytes.assign(ram.size, 0);
  model.regions.push_back(std::move(ram));
}

// Everything is built in a local model and moved to the caller only at the end, so any failure
// leaves the caller's model as it was. A repeated power, clock, pin or extin setting overrides the
// earlier one, while ram, rom and interrupt lines add up.
uint16_t target_parse(const std::string& text, const std::string& name, const std::string& folder,
                      TargetModel& model, std::string& error) {
  TargetModel m;
  RegionIndex index;
  std::istringstream in(text);
  std::string line;
  int line_no = 0, settings = 0;
  // Captures line_no by reference, so the message names the line being parsed at the time of the
  // call. It returns 0 so that a branch can report and leave in one statement.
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
    // Splitting on whitespace also drops the carriage return of a CRLF line. It means an image
    // path cannot contain spaces, nor a '#', which was cut off above.
    for (std::string t; ws >> t;) w.push_back(t);
    if (w.empty()) continue;
    ++settings;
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
      // Both values are below 2^32, so the 64-bit sum cannot wrap. A region may end exactly at the
      // top: base 0xF00000 with size 1M gives 0x1000000 and is accepted.
      if (base >= ADDRESS_SPACE || base + size > ADDRESS_SPACE)
        return fail("region does not fit in the 24-bit address space");
      if (int other = overlapping_line(index, base, base + size))
        return fail("region overlaps the region of line " + std::to_string(other));
      index.emplace(base, RegionSpan{base + size, line_no});
      TargetRegion r;
      r.base = uint32_t(base);
      r.size = uint32_t(size);
      r.rom = key == "rom";
      // The fill must come before the image is loaded, since load_image writes into existing bytes
      // and leaves the rest of the region alone.
      r.bytes.assign(r.size, r.rom ? 0xFF : 0x00);
      if (w.size() == 4) {
        std::string why = load_image(w[3], folder, r);
        if (!why.empty()) return fail(why);
      }
      // Moving hands over the region's memory block instead of copying what may be up to 16 MB.
      m.regions.push_back(std::move(r));
    } else if (key == "interrupt") {
      if (w.size() < 2 || w.size() > 3) return fail("expected: interrupt LEVEL [PERIOD_US]");
      uint64_t level, period = 0;
      if (!parse_number(w[1], false, level) || level < 1 || level > 7)
        return fail("interrupt level must be 1 to 7");
      // An explicit period of 0 is refused because 0 internally marks a source that holds its
      // level.
      if (w.size() == 3 && (!parse_number(w[2], false, period) || period == 0))
        return fail("bad interrupt period \"" + w[2] + "\" (microseconds, above 0)");
      InterruptSource s;
      s.level = uint8_t(level);
      s.period_us = uint32_t(period);
      // A held source requests from the start, whereas a periodic one begins idle. Its
      // period_clocks and next_clock are left at 0 here.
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
      // Pins that are not mentioned stay high. From the initial 0x0F, "pin halt low" clears 0x04
      // and leaves 0x0B.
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
  if (settings == 0) {
    error = name + ": the target model file holds no settings";
    return 0;
  }
  // In address order, so that a lookup is a binary search.
  std::sort(m.regions.begin(), m.regions.end(),
            [](const TargetRegion& a, const TargetRegion& b) { return a.base < b.base; });
  // The new model carries last_region -1, so the first lookup searches the sorted list rather than
  // trusting an old index.
  model = std::move(m);
  return 1;
}

uint16_t target_load(const std::string& path, TargetModel& model, std::string& error) {
  std::string text;
  const char* why = nullptr;
  switch (read_bounded(path, MODEL_TEXT_LIMIT, text)) {
    case FILE_READ: break;
    case FILE_MISSING: why = "cannot open the target model file"; break;
    case FILE_DIRECTORY: why = "is a directory, not a target model file"; break;
    case FILE_NOT_REGULAR: why = "is not a regular file, so not a target model file"; break;
    case FILE_TOO_LARGE: why = "the target model file is larger than 1 MB"; break;
    case FILE_UNREADABLE: why = "cannot read the target model file"; break;
  }
  if (why) {
    error = path + ": " + why;
    return 0;
  }
  std::string folder;
  size_t slash = path.rfind('/');
  // A slash at position 0 is kept as "/", because an empty folder would make image paths relative
  // to the working directory instead of the root.
  if (slash != std::string::npos) folder = path.substr(0, slash == 0 ? 1 : slash);
  return target_parse(text, path, folder, model, error);
}

// The pointer refers into model.regions and is valid only until that vector changes. Code that
// removes or reorders regions must also reset last_region, which is used below without a range
// check.
TargetRegion* target_region_at(TargetModel& model, uint32_t address) {
  if (model.last_region >= 0) {
    TargetRegion& r = model.regions[size_t(model.last_region)];
    // One unsigned comparison tests both ends: for an address below the base the difference wraps
    // to a huge value. With base 0x4000, address 0x3FFF gives 0xFFFFFFFF, which is not below any
    // size.
    if (address - r.base < r.size) return &r;
  }
  // The regions are in address order and never overlap: only the last one
  // starting at or below the address can hold it.
  auto after = std::upper_bound(model.regions.begin(), model.regions.end(), address,
                                [](uint32_t a, const TargetRegion& r) { return a < r.base; });
  if (after == model.regions.begin()) return nullptr;
  TargetRegion& r = *std::prev(after);
  // The address lies in a gap after this region. A miss leaves last_region alone, so the previous
  // hit is still tried first next time.
  if (address - r.base >= r.size) return nullptr;
  model.last_region = int(std::prev(after) - model.regions.begin());
  return &r;
}

// Sources that are not pending are ignored: with 2 and 5 pending and 7 idle, the result is 5.
// Nothing is acknowledged here, so repeated calls give the same answer until a pending flag
// changes.
uint8_t target_irq_level(const TargetModel& model) {
  uint8_t level = 0;
  for (const InterruptSource& s : model.sources)
    if (s.pending && s.level > level) level = s.level;
  return level;
}
