// Whether a bus cycle falls under an entry: address ranges, masked
// addresses and the address space table.
#include "tests/symbols/symbol_fixture.h"

namespace {

SymbolEntry range(uint32_t start, uint32_t end, uint8_t dont_care) {
  SymbolEntry e;
  e.start_address = start;
  e.end_address = end;
  e.dont_care = dont_care;
  return e;
}

TEST(SymbolAddressMatch, RangesAndMaskedAddresses) {
  struct Case {
    uint32_t start, end;
    uint8_t dont_care;
    uint32_t address;
    int16_t in;
  };
  const Case cases[] = {
      {0x1000, 0x10FF, 0x00, 0x1000, 1},
      {0x1000, 0x10FF, 0x00, 0x10FF, 1},
      {0x1000, 0x10FF, 0x00, 0x0FFF, 0},
      {0x1000, 0x10FF, 0x00, 0x1100, 0},
      {0x1000, 0x1000, 0x00, 0x1000, 1},
      {0x1000, 0x1000, 0x00, 0x1001, 0},
      // 12X4: digit 1 does not matter, the end address is not used.
      {0x001204, 0x000000, 0x02, 0x001204, 1},
      {0x001204, 0x000000, 0x02, 0x0012F4, 1},
      {0x001204, 0x000000, 0x02, 0x001205, 0},
      {0x001204, 0x000000, 0x02, 0x001304, 0},
      // Default: every digit is "X", so every 24-bit address is in.
      {0x000000, 0xFFFFFF, 0x3F, 0x000000, 1},
      {0x000000, 0xFFFFFF, 0x3F, 0xABCDEF, 1},
      // X0000X: the highest and lowest digits.
      {0x000000, 0x000000, 0x21, 0xF0000F, 1},
      {0x000000, 0x000000, 0x21, 0xF0010F, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(address_in_symbol(range(c.start, c.end, c.dont_care), c.address), c.in)
        << std::hex << c.start << " " << c.end << " " << int(c.dont_care) << " " << c.address;
  }
}

TEST(SymbolSpaceMatch, FollowsTheSpaceTable) {
  // Accepted bus function codes 0..7 for each entry code, as bits.
  struct Row {
    uint8_t code;
    uint8_t accepted;
  };
  const Row rows[] = {
      {0, 0xFF},
      {6, 1 << 6},
      {5, 1 << 5},
      {2, 1 << 2},
      {1, 1 << 1},
      {10, (1 << 5) | (1 << 6)},
      {11, (1 << 1) | (1 << 2)},
      {12, (1 << 2) | (1 << 6)},
      {13, (1 << 1) | (1 << 5)},
      {3, 0},
      {7, 0},
      {255, 0},
  };
  for (const Row& r : rows) {
    SymbolEntry e;
    e.function_code = r.code;
    for (uint8_t fc = 0; fc < 8; ++fc)
      EXPECT_EQ(function_code_matches(e, fc), (r.accepted >> fc) & 1) << int(r.code) << " fc " << int(fc);
    EXPECT_EQ(function_code_matches(e, 8), 0);
  }
}

}  // namespace
