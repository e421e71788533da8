/*
 * Holds the constant tables behind register naming, editing, resetting and display, with linear
 * lookups over them. A typed name becomes an id through register_keywords, and the id leads to the
 * entry of register_attributes with its size and reset rule. The ids tie the tables together, so a
 * new register needs an entry in each table that is to know it. The keyword and attribute lists
 * end in a marker entry that stops the loops.
 */
#include "commands/memory/register_tables.h"

#include "target/target_access.h"

const KeywordEntry register_keywords[] = {
    {"D0", 2, 1},    {"D1", 2, 2},   {"D2", 2, 3},   {"D3", 2, 4},
    {"D4", 2, 5},    {"D5", 2, 6},   {"D6", 2, 7},   {"D7", 2, 8},
    {"A0", 2, 9},    {"A1", 2, 10},  {"A2", 2, 11},  {"A3", 2, 12},
    {"A4", 2, 13},   {"A5", 2, 14},  {"A6", 2, 15},  {"A7", 2, 16},
    {"SSP", 2, 18},  {"USP", 2, 17}, {"PC", 2, 19},  {"SR", 2, 31},
    {"CCR", 2, 32},  {"T", 1, 20},   {"S", 1, 21},   {"I", 1, 22},
    {"X", 1, 23},    {"Z", 1, 25},   {"V", 1, 26},   {"C", 1, 27},
    {"VBR", 3, 28},  {"SFC", 3, 29}, {"DFC", 3, 30}, {"RESET", 3, REGISTER_RESET_ID},
    {nullptr, 0, 0},
};

// The order also governs REGISTER RESET. SR is written as 0x2700 before the single flags, whose
// values agree with it: S = 1 is 0x2000 and I = 7 is 0x0700. CCR is skipped because it is the low
// byte of SR. PC and SSP come from the longs at 4 and 0.
const RegisterAttribute register_attributes[] = {
    {REG_D0 + 0, SIZE_LONG, RESET_VALUE, 0},
    {REG_D0 + 1, SIZE_LONG, RESET_VALUE, 0},
    {REG_D0 + 2, SIZE_LONG, RESET_VALUE, 0},
    {REG_D0 + 3, SIZE_LONG, RESET_VALUE, 0},
    {REG_D0 + 4, SIZE_LONG, RESET_VALUE, 0},
    {REG_D0 + 5, SIZE_LONG, RESET_VALUE, 0},
    {REG_D0 + 6, SIZE_LONG, RESET_VALUE, 0},
    {REG_D0 + 7, SIZE_LONG, RESET_VALUE, 0},
    {REG_A0 + 0, SIZE_LONG, RESET_VALUE, 0},
    {REG_A0 + 1, SIZE_LONG, RESET_VALUE, 0},
    {REG_A0 + 2, SIZE_LONG, RESET_VALUE, 0},
    {REG_A0 + 3, SIZE_LONG, RESET_VALUE, 0},
    {REG_A0 + 4, SIZE_LONG, RESET_VALUE, 0},
    {REG_A0 + 5, SIZE_LONG, RESET_VALUE, 0},
    {REG_A0 + 6, SIZE_LONG, RESET_VALUE, 0},
    {REG_A7, SIZE_LONG, RESET_SKIP, 0},
    {REG_SR, SIZE_WORD, RESET_VALUE, 0x2700},
    {REG_CCR, SIZE_BYTE, RESET_SKIP, 0},
    {REG_T, SIZE_BIT, RESET_VALUE, 0},
    {REG_S, SIZE_BIT, RESET_VALUE, 1},
    {REG_I, SIZE_THREE_BITS, RESET_VALUE, 7},
    {REG_X, SIZE_BIT, RESET_VALUE, 0},
    {REG_Z, SIZE_BIT, RESET_VALUE, 0},
    {REG_V, SIZE_BIT, RESET_VALUE, 0},
    {REG_C, SIZE_BIT, RESET_VALUE, 0},
    {REG_VBR, SIZE_LONG, RESET_VALUE, 0},
    {REG_SFC, SIZE_BYTE, RESET_VALUE, 0},
    {REG_DFC, SIZE_BYTE, RESET_VALUE, 0},
    {REG_PC, SIZE_LONG, RESET_FROM_MEMORY, 0x000004},
    {REG_SSP, SIZE_LONG, RESET_FROM_MEMORY, 0x000000},
    {REG_USP, SIZE_LONG, RESET_VALUE, 0},
    {-1, 0, RESET_SKIP, 0},
};

// Without the end entry this is 31, the modulus with which step_register wraps: one step back from
// D0 at index 0 gives (0 - 1 + 31) % 31 = 30, which is USP.
const int REGISTER_ATTRIBUTE_COUNT =
    static_cast<int>(sizeof register_attributes / sizeof register_attributes[0]) - 1;

int register_attribute_index(int16_t id) {
  for (int k = 0; register_attributes[k].id != -1; ++k)
    if (register_attributes[k].id == id) return k;
  return -1;
}

const char* register_name(int16_t id) {
  for (const KeywordEntry* e = register_keywords; e->name; ++e)
    if (e->id == id) return e->name;
  return "";
}

uint32_t register_value_limit(const RegisterAttribute& attribute) {
  // These two are tested first because their size code is SIZE_BYTE, which alone would allow 0xFF.
  if (attribute.id == REG_SFC || attribute.id == REG_DFC) return 7;
  switch (attribute.size_code) {
    case SIZE_BIT: return 1;
    case SIZE_THREE_BITS: return 7;
    case SIZE_BYTE: return 0xFF;
    case SIZE_WORD: return 0xFFFF;
    default: return 0xFFFFFFFF;
  }
}

bool register_is_68010_only(int16_t id) { return id == REG_VBR || id == REG_SFC || id == REG_DFC; }

// The prefixes carry the labels and line breaks, so format_display only has to join the pieces.
// The position of an entry is also its index in last_shown_registers.value.
const DisplayedRegister displayed_registers[DISPLAYED_REGISTERS] = {
    {REG_D0 + 0, "D0-7 "},   {REG_D0 + 1, " "},       {REG_D0 + 2, " "},       {REG_D0 + 3, " "},
    {REG_D0 + 4, " "},       {REG_D0 + 5, " "},       {REG_D0 + 6, " "},       {REG_D0 + 7, " "},
    {REG_A0 + 0, "\nA0-7 "}, {REG_A0 + 1, " "},       {REG_A0 + 2, " "},       {REG_A0 + 3, " "},
    {REG_A0 + 4, " "},       {REG_A0 + 5, " "},       {REG_A0 + 6, " "},       {REG_A0 + 7, " "},
    {REG_PC, "\nPC = "},     {REG_SSP, "    SSP = "}, {REG_USP, "    USP = "},
};

// VBR must stay first, since format_display gives only entry 0 eight digits. The six extra spaces
// before DFC make up for the six digits SFC lacks and put DFC under USP.
const DisplayedRegister displayed_68010_registers[3] = {
    {REG_VBR, "\nVBR= "},
    {REG_SFC, "    SFC = "},
    {REG_DFC, "          DFC = "},
};
