// Contents of the 68000/68010 instruction description: the field descriptors,
// the placeholder list, the row lists, the swap sets and the alias lists.
// Everything here is read-only except the row lists, whose order the engines
// change through the swap sets.
#include "asm68k/tables.h"

namespace {

// A text entry leaves the descriptor pointer null. Its lower-case letters may be placeholder
// names, which find_placeholder looks for with case respected, so in "Dy" the y is replaced and
// the D stays.
constexpr Ref T(const char* s) { return Ref{REF_TEXT, s, nullptr}; }
// Stores the address of the descriptor, not a copy, so the descriptor has to be declared above the
// table that refers to it and must live as long as that table.
constexpr Ref B(const Bfd& b) { return Ref{REF_BFD, nullptr, &b}; }
// Holds the slot of a field value that has no meaning here, so that the entries after it keep
// their index. entry_count counts it like any other entry.
constexpr Ref NONE{REF_NONE, nullptr, nullptr};
// Ends an entry list. entry_count looks for it in the first MAX_LIST slots and otherwise reports a
// fault and returns -1.
constexpr Ref END{REF_END, nullptr, nullptr};

// Number and address descriptors: (kind, id, mode, position, mask, format[, PC offset]).
constexpr Bfd number(uint16_t id, uint16_t position, uint32_t mask, const char* format) {
  // The values are given by position and must follow the member order of Bfd. The zeros and nulls
  // stand for the parts that belong to enumerations, pattern lists and register lists.
  return Bfd{BFD_NUMBER, id, MODE_PLAIN, position, mask, nullptr, nullptr,
             nullptr,    0,  0,          nullptr,  0,    format,  0};
}
constexpr Bfd address(uint16_t id, uint16_t position, uint32_t mask, const char* format, int16_t pc_offset) {
  // Differs from number in its kind and in the last value, which is PC_ABSOLUTE for a plain
  // address or the distance from the instruction to the base of a displacement.
  return Bfd{BFD_ADDRESS, id, MODE_PLAIN, position, mask, nullptr, nullptr,
             nullptr,     0,  0,          nullptr,  0,    format,  pc_offset};
}
constexpr Bfd enumeration(uint16_t id, uint16_t mode, uint16_t position, uint32_t mask, const Ref* entries,
                          const uint16_t* exceptions = nullptr) {
  // The field value, shifted down by the trailing zeros of the mask, is the index into entries.
  // With mask 0x00C0 the shift is 6, so opcode bits 0x0080 give index 2. The exceptions are field
  // values that are refused although the table may have a text for them.
  return Bfd{BFD_ENUM, id, mode, position, mask, entries, nullptr, exceptions, 0, 0, nullptr, 0, nullptr, 0};
}
constexpr Bfd pattern_list(uint16_t id, uint16_t mode, uint16_t position, uint32_t mask,
                           const uint16_t* patterns, const Ref* syntaxes,
                           const uint16_t* exceptions = nullptr) {
  // For fields whose values are too sparse to be an index: the place of the value in patterns is
  // the place of its text in syntaxes, so both lists must have the same order and length.
  return Bfd{BFD_PATTERN, id, mode, position, mask, syntaxes, patterns,
             exceptions,  0,  0,    nullptr,  0,    nullptr,  0};
}
constexpr Bfd fixed_text(uint16_t id, const char* text) {
  // The text travels in the member that holds the format of a number. Mask 0 means the descriptor
  // reads no bits itself; the placeholders in the text bring in the descriptors that do.
  return Bfd{BFD_FIXED, id, MODE_PLAIN, 0, 0, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, text, 0};
}
constexpr Bfd register_list(uint16_t id, uint16_t position, uint32_t mask, const char* const* names,
                            uint16_t reverse) {
  // The slash separates single registers and the dash joins the ends of a range. The names are
  // listed by mask bit, starting with bit 0.
  return Bfd{BFD_REGLIST, id,  MODE_PLAIN, position, mask,    nullptr, nullptr,
             nullptr,     '/', '-',        names,    reverse, nullptr, 0};
}

// ---- numbers and addresses ------------------------------------------------
const Bfd bfd_4251 = number(4251, 1, 0x000000FF, "% $02hX");
// The twin of 4251 one word further on. It serves MOVEM and MOVES, where the register mask or
// register word comes first and pushes the extension word of the address to position 2.
const Bfd bfd_4252 = number(4252, 2, 0x000000FF, "% $02hX");
const Bfd bfd_4261 = number(4261, 1, 0x0000FFFF, "% $04X");
const Bfd bfd_4262 = number(4262, 2, 0x0000FFFF, "% $04X");
const Bfd bfd_4271 = address(4271, 1, 0x0000FFFF, "%$06lX{.W}", PC_ABSOLUTE);
const Bfd bfd_4272 = address(4272, 2, 0x0000FFFF, "%$06lX{.W}", PC_ABSOLUTE);
// The 32-bit mask spans two extension words, where 4271 reads one.
const Bfd bfd_4281 = address(4281, 1, 0xFFFFFFFF, "%$06lX{.L}", PC_ABSOLUTE);
const Bfd bfd_4282 = address(4282, 2, 0xFFFFFFFF, "%$06lX{.L}", PC_ABSOLUTE);
const Bfd bfd_4291 = address(4291, 1, 0x000000FF, "%$06lX", 2);
const Bfd bfd_4292 = address(4292, 2, 0x000000FF, "%$06lX", 2);
const Bfd bfd_4301 = address(4301, 1, 0x0000FFFF, "%$06lX", 2);
const Bfd bfd_4302 = address(4302, 2, 0x0000FFFF, "%$06lX", 2);
// The 68000 counts branch displacements from the opcode address plus 2. A short branch at $1000
// with low byte $10 goes to $1012.
const Bfd bfd_4310 = address(4310, 0, 0x000000FF, "%$06lX", 2);
// The displacement is in the word after the opcode, but the base is still the opcode address plus
// 2, so the offset is the same as for the short form.
const Bfd bfd_4320 = address(4320, 1, 0x0000FFFF, "%$06lX", 2);
// Used by LINK and RTD, whose word is a signed displacement. It therefore has the "% $" form of
// 4251 and 4261 and not the "%$" of the plain immediates.
const Bfd bfd_4330 = number(4330, 1, 0x0000FFFF, "#% $04X");
// A byte immediate takes up a whole extension word with the data in its low half, hence the mask
// 0x00FF at position 1.
const Bfd bfd_4340 = number(4340, 1, 0x000000FF, "#%$02hX");
const Bfd bfd_4350 = number(4350, 1, 0x0000FFFF, "#%$04X");
const Bfd bfd_4360 = number(4360, 1, 0xFFFFFFFF, "#%$08lX");
// MOVEQ carries its data in the low byte of the opcode itself, so the position is 0 and no
// extension word is used.
const Bfd bfd_4370 = number(4370, 0, 0x000000FF, "#%$02hX");
const Bfd bfd_4390 = number(4390, 0, 0x0000000F, "#%d");
// With 4430 this gives the two register numbers of an opcode. In 0xD640 (ADD.W D0,D3) the low
// three bits give 0 here, and 4430 gives 0x0600 >> 9 = 3.
const Bfd bfd_4420 = number(4420, 5, 0x00000007, "%1d");
const Bfd bfd_4430 = number(4430, 5, 0x00000E00, "%1d");
// Number of the index register in bits 12 to 14 of the index word. 4540 reads the same bits, but
// from the extension word of MOVEC and MOVES.
const Bfd bfd_4450 = number(4450, 0, 0x00007000, "%1d");
const Bfd bfd_4540 = number(4540, 6, 0x00007000, "%1d");

// ---- shared entry tables --------------------------------------------------
const Ref ea_modes[] = {T("Dn"),      T("An"),        T("(An)"), T("(An)+"), T("-(An)"),
                        T("d16(An)"), T("d8(An,ix)"), T("xmod"), END};
// Reached through the "xmod" entry of ea_modes: when the mode is 7, the register field chooses the
// form instead. Address bits 0x3C are mode 7 and register 4, which gives "imm". Registers 5 to 7
// have no form.
const Ref mode7_list[] = {T("a16"), T("a32"), T("l16(PC)"), T("l8(PC,ix)"), T("imm"), NONE, NONE, NONE, END};
// Indexed by opcode bits 8 to 11: 0x6700 gives 7, "EQ". The order is that of the hardware
// condition codes and must not change.
const Ref conditions[] = {T("T"),  T("F"),  T("HI"), T("LS"), T("CC"), T("CS"), T("NE"), T("EQ"), T("VC"),
                          T("VS"), T("PL"), T("MI"), T("GE"), T("LT"), T("GT"), T("LE"), END};

// The x_ lists hold refused field values, not indices into one certain table, so x_1 serves both
// conditions and address modes. Each ends with LIST_END, without which find_in_list reports a
// fault.
const uint16_t x_0[] = {0, LIST_END};
const uint16_t x_1[] = {1, LIST_END};
const uint16_t x_01[] = {0, 1, LIST_END};
const uint16_t x_012[] = {0, 1, 2, LIST_END};
const uint16_t x_014[] = {0, 1, 4, LIST_END};
const uint16_t x_0134[] = {0, 1, 3, 4, LIST_END};
const uint16_t x_4[] = {4, LIST_END};
const uint16_t x_234[] = {2, 3, 4, LIST_END};
const uint16_t x_4567[] = {4, 5, 6, 7, LIST_END};
const uint16_t x_04567[] = {0, 4, 5, 6, 7, LIST_END};
const uint16_t x_1567[] = {1, 5, 6, 7, LIST_END};

// ---- size descriptors and their Overlay twins -------------------------------
const Ref e_4010[] = {T("R"), T("L"), END};
const Ref e_4030[] = {T("{.W}"), T(".L"), NONE, END};
const Ref e_size_bwl[] = {T(".B"), T("{.W}"), T(".L"), NONE, END};
// Runs parallel to e_size_bwl: the index that gives the size suffix there gives the immediate of
// the same width here. The two must change together.
const Ref e_imm_bwl[] = {B(bfd_4340), B(bfd_4350), B(bfd_4360), NONE, END};
// MOVE codes its size in its own way: 1 is byte, 2 is long and 3 is word. 0x3000 >> 12 = 3 gives
// the word form.
const Ref e_4050[] = {NONE, T(".B"), T(".L"), T("{.W}"), END};
const Ref e_4050o[] = {NONE, B(bfd_4340), B(bfd_4360), B(bfd_4350), END};
// Values 4 to 6 are the register-to-memory forms of ADD, SUB, AND, OR and EOR. The empty slots 0
// to 3 and 7 set these rows apart from rows with the same mask and pattern, such as 1121 from 1123
// and 1130.
const Ref e_4060[] = {NONE, NONE, NONE, NONE, T(".B"), T("{.W}"), T(".L"), NONE, END};
// Serves EXT: 0x4880 gives 2, word, and 0x48C0 gives 3, long. The field has three bits but the
// list has five slots, so the exceptions 5 to 7 also keep the index from running past END.
const Ref e_4063[] = {NONE, T(".B"), T("{.W}"), T(".L"), NONE, END};
// Address register arithmetic has just two sizes, 3 for word and 7 for long. e_4064o holds the
// matching immediates in the same slots.
const Ref e_4064[] = {NONE, NONE, NONE, T("{.W}"), NONE, NONE, NONE, T(".L"), END};
const Ref e_4064o[] = {NONE, NONE, NONE, B(bfd_4350), NONE, NONE, NONE, B(bfd_4360), END};

const Bfd bfd_4010 = enumeration(4010, MODE_PLAIN, 0, 0x0100, e_4010);
const Bfd bfd_4021 = enumeration(4021, MODE_PLAIN, 0, 0x0F00, conditions);
// Value 1 is refused because DBF is the DBRA of row 1560.
const Bfd bfd_4022 = enumeration(4022, MODE_PLAIN, 0, 0x0F00, conditions, x_1);
// Conditions 0 and 1 are refused because in the branch group those codes are BRA and BSR. 0x6000
// matches the mask of row 1541, yet belongs to row 1581.
const Bfd bfd_4023 = enumeration(4023, MODE_PLAIN, 0, 0x0F00, conditions, x_01);
const Bfd bfd_4030 = enumeration(4030, MODE_PLAIN, 0, 0x0040, e_4030);
const Bfd bfd_4040 = enumeration(4040, MODE_PLAIN, 0, 0x00C0, e_size_bwl);
// The Overlay twin has the same id and mask as 4040 but yields an immediate in place of a suffix.
// Position 5 reads the size from the opcode, although the operand itself is in an extension word.
const Bfd bfd_4040o = enumeration(4040, MODE_OVERLAY, 5, 0x00C0, e_imm_bwl);
// Refuses size 0, since an address register cannot be a byte operand in ADDQ and SUBQ.
const Bfd bfd_4041 = enumeration(4041, MODE_PLAIN, 0, 0x00C0, e_size_bwl, x_0);
const Bfd bfd_4050 = enumeration(4050, MODE_PLAIN, 0, 0x3000, e_4050);
const Bfd bfd_4050o = enumeration(4050, MODE_OVERLAY, 5, 0x3000, e_4050o);
const Bfd bfd_4051 = enumeration(4051, MODE_PLAIN, 0, 0x3000, e_4050, x_1);
const Bfd bfd_4060 = enumeration(4060, MODE_PLAIN, 0, 0x01C0, e_4060);
// Opmodes 4 to 7 are refused, which also keeps the three-bit field within the four slots of
// e_size_bwl.
const Bfd bfd_4061 = enumeration(4061, MODE_PLAIN, 0, 0x01C0, e_size_bwl, x_4567);
const Bfd bfd_4061o = enumeration(4061, MODE_OVERLAY, 5, 0x01C0, e_imm_bwl, x_4567);
// Like 4061, but byte size is refused too, because the source in these rows is an address
// register.
const Bfd bfd_4062 = enumeration(4062, MODE_PLAIN, 0, 0x01C0, e_size_bwl, x_04567);
const Bfd bfd_4063 = enumeration(4063, MODE_PLAIN, 0, 0x01C0, e_4063, x_1567);
const Bfd bfd_4064 = enumeration(4064, MODE_PLAIN, 0, 0x01C0, e_4064);
const Bfd bfd_4064o = enumeration(4064, MODE_OVERLAY, 5, 0x01C0, e_4064o);

// ---- effective addresses ----------------------------------------------------
const Bfd bfd_4070 = enumeration(4070, MODE_PLAIN, 5, 0x0038, ea_modes);
// Several address descriptors have equal fields and exceptions and differ in id alone. The id is
// the owner by which v_xmod picks the mode 7 list: 4071 leads to 4100 with every form, 4072 to
// 4103, which refuses PC-relative and immediate. Do not merge them.
const Bfd bfd_4071 = enumeration(4071, MODE_PLAIN, 5, 0x0038, ea_modes, x_1);
const Bfd bfd_4072 = enumeration(4072, MODE_PLAIN, 5, 0x0038, ea_modes, x_1);
const Bfd bfd_4073 = enumeration(4073, MODE_PLAIN, 5, 0x0038, ea_modes, x_01);
const Bfd bfd_4074 = enumeration(4074, MODE_PLAIN, 5, 0x0038, ea_modes, x_01);
// The destination or source of MOVES. Mode 2 is refused here because the row with "(Ay)" handles
// it.
const Bfd bfd_4075 = enumeration(4075, MODE_PLAIN, 5, 0x0038, ea_modes, x_012);
// Source of a MOVEM load, which may not be -(An). The store in 4078 refuses (An)+ and -(An) as
// well; the latter has its own row, 1031, with the reversed mask.
const Bfd bfd_4076 = enumeration(4076, MODE_PLAIN, 5, 0x0038, ea_modes, x_014);
const Bfd bfd_4077 = enumeration(4077, MODE_PLAIN, 5, 0x0038, ea_modes, x_0134);
const Bfd bfd_4078 = enumeration(4078, MODE_PLAIN, 5, 0x0038, ea_modes, x_0134);
// 4079, 4081 and 4082 differ in the width of an immediate: v_xmod and v_imm lead them to a word or
// long, to a byte, word or long, and to a plain word.
const Bfd bfd_4079 = enumeration(4079, MODE_PLAIN, 5, 0x0038, ea_modes);
const Bfd bfd_4081 = enumeration(4081, MODE_PLAIN, 5, 0x0038, ea_modes, x_1);
const Bfd bfd_4082 = enumeration(4082, MODE_PLAIN, 5, 0x0038, ea_modes, x_1);
// Destination of MOVE, whose mode is in bits 6 to 8 and register in bits 9 to 11, the reverse of
// the usual order. In 0x31C0 the mode is 7, and 4110 then reads register 0, "a16".
const Bfd bfd_4090 = enumeration(4090, MODE_PLAIN, 5, 0x01C0, ea_modes, x_1);
const Bfd bfd_4100 = enumeration(4100, MODE_PLAIN, 5, 0x0007, mode7_list);
const Bfd bfd_4101 = enumeration(4101, MODE_PLAIN, 5, 0x0007, mode7_list, x_4);
const Bfd bfd_4102 = enumeration(4102, MODE_PLAIN, 5, 0x0007, mode7_list, x_4);
const Bfd bfd_4103 = enumeration(4103, MODE_PLAIN, 5, 0x0007, mode7_list, x_234);
const Bfd bfd_4104 = enumeration(4104, MODE_PLAIN, 5, 0x0007, mode7_list, x_234);
const Bfd bfd_4105 = enumeration(4105, MODE_PLAIN, 5, 0x0007, mode7_list);
const Bfd bfd_4106 = enumeration(4106, MODE_PLAIN, 5, 0x0007, mode7_list);
const Bfd bfd_4107 = enumeration(4107, MODE_PLAIN, 5, 0x0007, mode7_list);
const Bfd bfd_4110 = enumeration(4110, MODE_PLAIN, 5, 0x0E00, mode7_list, x_234);

// ---- registers and operand shapes -------------------------------------------
const Bfd bfd_4120 = fixed_text(4120, "Dy");
const Bfd bfd_4130 = fixed_text(4130, "Dx");
const Bfd bfd_4140 = fixed_text(4140, "Ay");
const Bfd bfd_4150 = fixed_text(4150, "Ax");
const Bfd bfd_4160 = fixed_text(4160, "(Ay)+");
const Bfd bfd_4170 = fixed_text(4170, "(Ax)+");
const Bfd bfd_4180 = fixed_text(4180, "-(Ay)");
// Bit 3 gives the direction: 0x4E60 writes USP and 0x4E68 reads it.
const Ref e_4190[] = {T("Ay,USP"), T("USP,Ay"), END};
const Bfd bfd_4190 = enumeration(4190, MODE_PLAIN, 5, 0x0008, e_4190);

const char* const names_up[16] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7",
                                  "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"};
// For -(An) the 68000 reverses the MOVEM mask. Mask 0x0001 is D0 by names_up and A7 by this list.
const char* const names_down[16] = {"A7", "A6", "A5", "A4", "A3", "A2", "A1", "A0",
                                    "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"};
const Bfd bfd_4201 = register_list(4201, 6, 0xFFFF, names_up, 0);
const Bfd bfd_4202 = register_list(4202, 6, 0xFFFF, names_down, 1);

// The field takes in bit 8, which is set in a real MOVEP, so the values are 2 and 3. Row 1040 does
// not test that bit itself; the empty slots 0 and 1 refuse opcodes without it.
const Ref e_4210[] = {NONE, NONE, T("d16(Ay),Dx"), T("Dx,d16(Ay)"), END};
const Bfd bfd_4210 = enumeration(4210, MODE_PLAIN, 5, 0x0180, e_4210);
// EXG opmodes after a shift by 3. 0xC188 gives 0x88 >> 3 = 0x11, the third pattern, and so the
// third syntax "Dx,Ay".
const uint16_t p_4220[] = {0x8, 0x9, 0x11, LIST_END};
const Ref s_4220[] = {T("Dx,Dy"), T("Ax,Ay"), T("Dx,Ay"), END};
// The one descriptor in MODE_ALIAS: EXG has no pattern for "Ay,Dx", and operand_aliases pairs that
// text with "Dx,Ay".
const Bfd bfd_4220 = pattern_list(4220, MODE_ALIAS, 5, 0x00F8, p_4220, s_4220);
const Ref e_4230[] = {T("Dy,Dx"), T("-(Ay),-(Ax)"), END};
const Bfd bfd_4230 = enumeration(4230, MODE_PLAIN, 5, 0x0008, e_4230);
// Bit 5 tells whether the shift count is a constant in the opcode or is held in a data register.
const Ref e_4240[] = {T("cnt,Dy"), T("Dx,Dy"), END};
const Bfd bfd_4240 = enumeration(4240, MODE_PLAIN, 5, 0x0020, e_4240);
// A count field of 0 means 8, as three bits cannot hold that number. This serves ADDQ, SUBQ and
// the shifts.
const Ref e_4380[] = {T("#8"), T("#1"), T("#2"), T("#3"), T("#4"), T("#5"), T("#6"), T("#7"), END};
const Bfd bfd_4380 = enumeration(4380, MODE_PLAIN, 0, 0x0E00, e_4380);

// Index word of d8(An,ix) and l8(PC,ix).
const Ref e_4440[] = {T("Dm z"), T("Am z"), END};
// Top bit of the index word, data or address register. For index word 0x3800 this gives "Dm z",
// where m becomes 3 and z, through 4460, the long size.
const Bfd bfd_4440 = enumeration(4440, MODE_PLAIN, 0, 0x8000, e_4440);
const Ref e_4460[] = {T("{.W}"), T(".L"), NONE, END};
const Bfd bfd_4460 = enumeration(4460, MODE_PLAIN, 0, 0x0800, e_4460);

// 68010 control and alternate-space transfers.
const Ref e_4500[] = {T("rc,rn"), T("rn,rc"), END};
// Row 1810 leaves bit 0 out of its mask so that this field can give the direction: 0x4E7A reads
// the control register and 0x4E7B writes it.
const Bfd bfd_4500 = enumeration(4500, MODE_PLAIN, 5, 0x0001, e_4500);
const Ref e_4510[] = {T("(Ay),rn"), T("rn,(Ay)"), END};
// The direction of MOVES is bit 11 of the extension word, not of the opcode, hence position 6.
const Bfd bfd_4510 = enumeration(4510, MODE_PLAIN, 6, 0x0800, e_4510);
const Ref e_4520[] = {T("ea,rn"), T("rn,ea"), END};
const Bfd bfd_4520 = enumeration(4520, MODE_PLAIN, 6, 0x0800, e_4520);
const Ref e_dm_am[] = {T("Dm"), T("Am"), END};
const Bfd bfd_4531 = enumeration(4531, MODE_PLAIN, 6, 0x8000, e_dm_am);
const Bfd bfd_4532 = enumeration(4532, MODE_PLAIN, 6, 0x8000, e_dm_am);
const uint16_t p_4550[] = {0x000, 0x001, 0x002, 0x800, 0x801, 0x802, 0x803, 0x804, LIST_END};
const Ref s_4550[] = {T("SFC"), T("DFC"), T("CACR"), T("USP"), T("VBR"), T("CAAR"), T("MSP"), T("ISP"), END};
// Refused register codes, given as codes and not as places in p_4550. CACR, CAAR, MSP and ISP came
// after the 68010, which leaves SFC, DFC, USP and VBR.
const uint16_t x_4550[] = {0x002, 0x802, 0x803, 0x804, LIST_END};
const Bfd bfd_4550 = pattern_list(4550, MODE_PLAIN, 6, 0x0FFF, p_4550, s_4550, x_4550);

// ---- placeholders -------------------------------------------------------------
const VsdOwner v_xmod[] = {{4070, &bfd_4100}, {4071, &bfd_4100},  {4079, &bfd_4105}, {4081, &bfd_4106},
                           {4082, &bfd_4107}, {4072, &bfd_4103},  {4073, &bfd_4103}, {4074, &bfd_4101},
                           {4077, &bfd_4101}, {4075, &bfd_4104},  {4078, &bfd_4104}, {4076, &bfd_4102},
                           {4090, &bfd_4110}, {LIST_END, nullptr}};
const uint16_t o_i8[] = {4040, 4050, 4061, LIST_END};
const uint16_t o_i16[] = {4040, 4050, 4061, 4064, LIST_END};
const VsdOwner v_d8[] = {{4070, &bfd_4251}, {4071, &bfd_4251},  {4079, &bfd_4251}, {4081, &bfd_4251},
                         {4082, &bfd_4251}, {4072, &bfd_4251},  {4073, &bfd_4251}, {4074, &bfd_4251},
                         {4077, &bfd_4251}, {4090, &bfd_4251},  {4075, &bfd_4252}, {4076, &bfd_4252},
                         {4078, &bfd_4252}, {LIST_END, nullptr}};
// 4210 is in this list because MOVEP names its displacement directly. The three owners with a word
// ahead of the displacement get 4262.
const VsdOwner v_d16[] = {{4070, &bfd_4261}, {4071, &bfd_4261}, {4079, &bfd_4261},  {4081, &bfd_4261},
                          {4082, &bfd_4261}, {4072, &bfd_4261}, {4073, &bfd_4261},  {4074, &bfd_4261},
                          {4077, &bfd_4261}, {4090, &bfd_4261}, {4210, &bfd_4261},  {4075, &bfd_4262},
                          {4076, &bfd_4262}, {4078, &bfd_4262}, {LIST_END, nullptr}};
// The owners are the mode 7 descriptors, as the text "a16" comes from their list and not from the
// address descriptor above them. 4102 and 4104 have a word before the address and take position 2.
const VsdOwner v_a16[] = {{4100, &bfd_4271}, {4105, &bfd_4271},  {4106, &bfd_4271}, {4107, &bfd_4271},
                          {4101, &bfd_4271}, {4103, &bfd_4271},  {4110, &bfd_4271}, {4102, &bfd_4272},
                          {4104, &bfd_4272}, {LIST_END, nullptr}};
const VsdOwner v_a32[] = {{4100, &bfd_4281}, {4105, &bfd_4281},  {4106, &bfd_4281}, {4107, &bfd_4281},
                          {4101, &bfd_4281}, {4103, &bfd_4281},  {4110, &bfd_4281}, {4102, &bfd_4282},
                          {4104, &bfd_4282}, {LIST_END, nullptr}};
// 4103, 4104 and 4110 are missing because they refuse the PC-relative forms. If one of them is to
// allow these, it needs a pair here and in v_l16, or find_placeholder reports a fault.
const VsdOwner v_l8[] = {{4100, &bfd_4291}, {4105, &bfd_4291}, {4106, &bfd_4291},  {4107, &bfd_4291},
                         {4101, &bfd_4291}, {4102, &bfd_4292}, {LIST_END, nullptr}};
const VsdOwner v_l16[] = {{4100, &bfd_4301}, {4105, &bfd_4301}, {4106, &bfd_4301},  {4107, &bfd_4301},
                          {4101, &bfd_4301}, {4102, &bfd_4302}, {LIST_END, nullptr}};
// The width of an immediate depends on the instruction. For 0x303C owner 4100 leads to 4050o,
// which reads size 3 and gives the word immediate 4350.
const VsdOwner v_imm[] = {
    {4100, &bfd_4050o}, {4105, &bfd_4064o}, {4106, &bfd_4061o}, {4107, &bfd_4350}, {LIST_END, nullptr}};
const uint16_t o_cnt[] = {4240, LIST_END};
// Here the owners are row ids, since the placeholder is in the mnemonic. The same holds for o_d
// and v_s.
const VsdOwner v_cc[] = {
    {1541, &bfd_4023}, {1542, &bfd_4023}, {1550, &bfd_4022}, {1570, &bfd_4021}, {LIST_END, nullptr}};
const VsdOwner v_rn[] = {{4500, &bfd_4531}, {4510, &bfd_4532}, {4520, &bfd_4532}, {LIST_END, nullptr}};
const uint16_t o_rc[] = {4500, LIST_END};
const VsdOwner v_ea[] = {{4520, &bfd_4075}, {LIST_END, nullptr}};
const uint16_t o_ix[] = {4070, 4071, 4079, 4081, 4082, 4072, 4073, 4074, 4075, 4076,
                         4077, 4078, 4090, 4100, 4105, 4106, 4107, 4101, 4102, LIST_END};
const uint16_t o_d[] = {1431, 1432, 1441, 1442, 1451, 1452, 1461, 1462, LIST_END};
// Ties each row with "~s" in its mnemonic to the size field of that instruction. A new row of this
// sort needs a pair here, or the lookup by its id fails.
const VsdOwner v_s[] = {
    {1010, &bfd_4051}, {1021, &bfd_4051}, {1022, &bfd_4050}, {1031, &bfd_4030},  {1032, &bfd_4030},
    {1033, &bfd_4030}, {1040, &bfd_4030}, {1121, &bfd_4060}, {1171, &bfd_4060},  {1361, &bfd_4060},
    {1381, &bfd_4060}, {1400, &bfd_4060}, {1122, &bfd_4062}, {1172, &bfd_4062},  {1261, &bfd_4062},
    {1123, &bfd_4061}, {1173, &bfd_4061}, {1262, &bfd_4061}, {1362, &bfd_4061},  {1382, &bfd_4061},
    {1130, &bfd_4064}, {1180, &bfd_4064}, {1270, &bfd_4064}, {1140, &bfd_4040},  {1152, &bfd_4040},
    {1160, &bfd_4040}, {1190, &bfd_4040}, {1202, &bfd_4040}, {1210, &bfd_4040},  {1280, &bfd_4040},
    {1290, &bfd_4040}, {1300, &bfd_4040}, {1320, &bfd_4040}, {1330, &bfd_4040},  {1340, &bfd_4040},
    {1371, &bfd_4040}, {1391, &bfd_4040}, {1411, &bfd_4040}, {1420, &bfd_4040},  {1431, &bfd_4040},
    {1441, &bfd_4040}, {1451, &bfd_4040}, {1461, &bfd_4040}, {1821, &bfd_4040},  {1822, &bfd_4040},
    {1151, &bfd_4041}, {1201, &bfd_4041}, {1310, &bfd_4063}, {LIST_END, nullptr}};
// The register number is in the low three bits except for 4090, the MOVE destination, which has it
// in bits 9 to 11.
const VsdOwner v_n[] = {{4070, &bfd_4420}, {4071, &bfd_4420},  {4079, &bfd_4420}, {4081, &bfd_4420},
                        {4082, &bfd_4420}, {4072, &bfd_4420},  {4073, &bfd_4420}, {4074, &bfd_4420},
                        {4075, &bfd_4420}, {4076, &bfd_4420},  {4077, &bfd_4420}, {4078, &bfd_4420},
                        {4090, &bfd_4430}, {LIST_END, nullptr}};
const VsdOwner v_m[] = {{4440, &bfd_4450}, {4531, &bfd_4540}, {4532, &bfd_4540}, {LIST_END, nullptr}};
const uint16_t o_x[] = {4130, 4150, 4230, 4170, 4220, 4210, 4240, LIST_END};
const uint16_t o_y[] = {4120, 4140, 4230, 4160, 4180, 4190, 4220, 4210, 4240, 4510, LIST_END};
const uint16_t o_z[] = {4440, LIST_END};

// Kind 1: the owners listed share one descriptor. vsd_bfd_for returns it if the owner is in the
// list, and null otherwise.
constexpr Vsd one(const char* name, const Bfd& bfd, const uint16_t* owners) {
  return Vsd{name, 1, &bfd, owners, nullptr};
}
// Kind 2: each owner has its own descriptor, and the list must end with a LIST_END owner.
constexpr Vsd pairs(const char* name, const VsdOwner* list) { return Vsd{name, 2, nullptr, nullptr, list}; }

}  // namespace

// Search order matters: longer names come before the names they contain.
const Vsd vsd_table[] = {
    pairs("xmod", v_xmod),
    one("i8", bfd_4340, o_i8),
    one("i16", bfd_4350, o_i16),
    one("i32", bfd_4360, o_i16),
    pairs("d8", v_d8),
    pairs("d16", v_d16),
    pairs("a16", v_a16),
    pairs("a32", v_a32),
    pairs("l8", v_l8),
    pairs("l16", v_l16),
    pairs("imm", v_imm),
    one("cnt", bfd_4380, o_cnt),
    pairs("cc", v_cc),
    pairs("rn", v_rn),
    one("rc", bfd_4550, o_rc),
    pairs("ea", v_ea),
    one("ix", bfd_4440, o_ix),
    one("d", bfd_4010, o_d),
    pairs("s", v_s),
    pairs("n", v_n),
    pairs("m", v_m),
    one("x", bfd_4430, o_x),
    one("y", bfd_4420, o_y),
    one("z", bfd_4460, o_z),
};
// find_placeholder returns this number from its search when a text holds no name. Above
// VSD_INDEXED names the index gives up its single pass and the slower search is used.
const int vsd_count = sizeof(vsd_table) / sizeof(vsd_table[0]);

// ---- row lists ------------------------------------------------------------------
Row row_list_a[] = {
    {1010, 0xC1C0, 0x0040, "MOVEA~s", B(bfd_4070), B(bfd_4150)},
    {1021, 0xC038, 0x0008, "MOVE~s", B(bfd_4140), B(bfd_4090)},
    {1022, 0xC000, 0x0000, "MOVE~s", B(bfd_4071), B(bfd_4090)},
    {1023, 0xFFC0, 0x44C0, "MOVE{.W}", B(bfd_4082), T("CCR")},
    {1024, 0xFFC0, 0x46C0, "MOVE{.W}", B(bfd_4082), T("SR")},
    {1025, 0xFFC0, 0x40C0, "MOVE{.W}", T("SR"), B(bfd_4072)},
    {1026, 0xFFF0, 0x4E60, "MOVE{.L}", B(bfd_4190), NONE},
    {1031, 0xFFB8, 0x48A0, "MOVEM~s", B(bfd_4202), B(bfd_4180)},
    {1032, 0xFF80, 0x4880, "MOVEM~s", B(bfd_4201), B(bfd_4078)},
    {1033, 0xFF80, 0x4C80, "MOVEM~s", B(bfd_4076), B(bfd_4201)},
    {1040, 0xF038, 0x0008, "MOVEP~s", B(bfd_4210), NONE},
    {1050, 0xF100, 0x7000, "MOVEQ{.L}", B(bfd_4370), B(bfd_4130)},
    {1060, 0xF100, 0xC100, "EXG{.L}", B(bfd_4220), NONE},
    {1070, 0xFFF8, 0x4840, "SWAP{.W}", B(bfd_4120), NONE},
    {1080, 0xF1C0, 0x41C0, "LEA{.L}", B(bfd_4077), B(bfd_4150)},
    {1090, 0xFFC0, 0x4840, "PEA{.L}", B(bfd_4077), NONE},
    {1100, 0xFFF8, 0x4E50, "LINK", B(bfd_4140), B(bfd_4330)},
    {1110, 0xFFF8, 0x4E58, "ULNK", B(bfd_4140), NONE},
    {1541, 0xF0FF, 0x6000, "Bcc{.L}", B(bfd_4320), NONE},
    {1542, 0xF000, 0x6000, "Bcc{.S}", B(bfd_4310), NONE},
    {1560, 0xFFF8, 0x51C8, "DBRA{.L}", B(bfd_4120), B(bfd_4320)},
    {1550, 0xF0F8, 0x50C8, "DBcc{.L}", B(bfd_4120), B(bfd_4320)},
    {1570, 0xF0C0, 0x50C0, "Scc{.B}", B(bfd_4072), NONE},
    {1581, 0xFFFF, 0x6000, "BRA{.L}", B(bfd_4320), NONE},
    {1582, 0xFF00, 0x6000, "BRA{.S}", B(bfd_4310), NONE},
    {1591, 0xFFFF, 0x6100, "BSR{.L}", B(bfd_4320), NONE},
    {1592, 0xFF00, 0x6100, "BSR{.S}", B(bfd_4310), NONE},
    {1600, 0xFFC0, 0x4EC0, "JMP", B(bfd_4077), NONE},
    {1610, 0xFFC0, 0x4E80, "JSR", B(bfd_4077), NONE},
    {1620, 0xFFFF, 0x4E77, "RTR", NONE, NONE},
    {1630, 0xFFFF, 0x4E75, "RTS", NONE, NONE},
    {1640, 0xFFF0, 0x4E40, "TRAP", B(bfd_4390), NONE},
    {1650, 0xFFFF, 0x4E76, "TRAPV", NONE, NONE},
    {1660, 0xF1C0, 0x4180, "CHK{.W}", B(bfd_4082), B(bfd_4130)},
    {1670, 0xFFFF, 0x4E73, "RTE", NONE, NONE},
    {1680, 0xFFFF, 0x4E70, "RESET", NONE, NONE},
    {1690, 0xFFFF, 0x4E72, "STOP", B(bfd_4350), NONE},
    {1700, 0xFFFF, 0x4E71, "NOP", NONE, NONE},
    {1121, 0xF000, 0xD000, "ADD~s", B(bfd_4130), B(bfd_4073)},
    {1122, 0xF038, 0xD008, "ADD~s", B(bfd_4140), B(bfd_4130)},
    {1123, 0xF000, 0xD000, "ADD~s", B(bfd_4081), B(bfd_4130)},
    {1130, 0xF000, 0xD000, "ADDA~s", B(bfd_4079), B(bfd_4150)},
    {1140, 0xFF00, 0x0600, "ADDI~s", B(bfd_4040o), B(bfd_4072)},
    {1151, 0xF138, 0x5008, "ADDQ~s", B(bfd_4380), B(bfd_4140)},
    {1152, 0xF100, 0x5000, "ADDQ~s", B(bfd_4380), B(bfd_4072)},
    {1160, 0xF130, 0xD100, "ADDX~s", B(bfd_4230), NONE},
    {1171, 0xF000, 0x9000, "SUB~s", B(bfd_4130), B(bfd_4073)},
    {1172, 0xF038, 0x9008, "SUB~s", B(bfd_4140), B(bfd_4130)},
    {1173, 0xF000, 0x9000, "SUB~s", B(bfd_4081), B(bfd_4130)},
    {1180, 0xF000, 0x9000, "SUBA~s", B(bfd_4079), B(bfd_4150)},
    {1190, 0xFF00, 0x0400, "SUBI~s", B(bfd_4040o), B(bfd_4072)},
    {1201, 0xF138, 0x5108, "SUBQ~s", B(bfd_4380), B(bfd_4140)},
    {1202, 0xF100, 0x5100, "SUBQ~s", B(bfd_4380), B(bfd_4072)},
    {1210, 0xF130, 0x9100, "SUBX~s", B(bfd_4230), NONE},
    {1220, 0xF1C0, 0xC1C0, "MULS{.W}", B(bfd_4082), B(bfd_4130)},
    {1230, 0xF1C0, 0xC0C0, "MULU{.W}", B(bfd_4082), B(bfd_4130)},
    {1240, 0xF1C0, 0x81C0, "DIVS{.W}", B(bfd_4082), B(bfd_4130)},
    {1250, 0xF1C0, 0x80C0, "DIVU{.W}", B(bfd_4082), B(bfd_4130)},
    {1261, 0xF038, 0xB008, "CMP~s", B(bfd_4140), B(bfd_4130)},
    {1262, 0xF000, 0xB000, "CMP~s", B(bfd_4081), B(bfd_4130)},
    {1270, 0xF000, 0xB000, "CMPA~s", B(bfd_4079), B(bfd_4150)},
    {1280, 0xFF00, 0x0C00, "CMPI~s", B(bfd_4040o), B(bfd_4072)},
    {1290, 0xF138, 0xB108, "CMPM~s", B(bfd_4160), B(bfd_4170)},
    {1300, 0xFF00, 0x4200, "CLR~s", B(bfd_4072), NONE},
    {1310, 0xFE38, 0x4800, "EXT~s", B(bfd_4120), NONE},
    {1320, 0xFF00, 0x4400, "NEG~s", B(bfd_4072), NONE},
    {1330, 0xFF00, 0x4000, "NEGX~s", B(bfd_4072), NONE},
    {1340, 0xFF00, 0x4A00, "TST~s", B(bfd_4072), NONE},
    {1350, 0xFFC0, 0x4AC0, "TAS{.B}", B(bfd_4072), NONE},
    {1361, 0xF000, 0xC000, "AND~s", B(bfd_4130), B(bfd_4073)},
    {1362, 0xF000, 0xC000, "AND~s", B(bfd_4081), B(bfd_4130)},
    {1371, 0xFF00, 0x0200, "ANDI~s", B(bfd_4040o), B(bfd_4072)},
    {1372, 0xFFFF, 0x023C, "ANDI{.B}", B(bfd_4340), T("CCR")},
    {1373, 0xFFFF, 0x027C, "ANDI{.W}", B(bfd_4350), T("SR")},
    {1381, 0xF000, 0x8000, "OR~s", B(bfd_4130), B(bfd_4073)},
    {1382, 0xF000, 0x8000, "OR~s", B(bfd_4081), B(bfd_4130)},
    {1391, 0xFF00, 0x0000, "ORI~s", B(bfd_4040o), B(bfd_4072)},
    {1392, 0xFFFF, 0x003C, "ORI{.B}", B(bfd_4340), T("CCR")},
    {1393, 0xFFFF, 0x007C, "ORI{.W}", B(bfd_4350), T("SR")},
    {1400, 0xF000, 0xB000, "EOR~s", B(bfd_4130), B(bfd_4072)},
    {1411, 0xFF00, 0x0A00, "EORI~s", B(bfd_4040o), B(bfd_4072)},
    {1412, 0xFFFF, 0x0A3C, "EORI{.B}", B(bfd_4340), T("CCR")},
    {1413, 0xFFFF, 0x0A7C, "EORI{.W}", B(bfd_4350), T("SR")},
    {1420, 0xFF00, 0x4600, "NOT~s", B(bfd_4072), NONE},
    {1431, 0xF018, 0xE000, "ASd~s", B(bfd_4240), NONE},
    {1432, 0xFEC0, 0xE0C0, "ASd{.W}", B(bfd_4073), NONE},
    {1441, 0xF018, 0xE008, "LSd~s", B(bfd_4240), NONE},
    {1442, 0xFEC0, 0xE2C0, "LSd{.W}", B(bfd_4073), NONE},
    {1451, 0xF018, 0xE018, "ROd~s", B(bfd_4240), NONE},
    {1452, 0xFEC0, 0xE6C0, "ROd{.W}", B(bfd_4073), NONE},
    {1461, 0xF018, 0xE010, "ROXd~s", B(bfd_4240), NONE},
    {1462, 0xFEC0, 0xE4C0, "ROXd{.W}", B(bfd_4073), NONE},
    {1471, 0xF1F8, 0x0100, "BTST{.L}", B(bfd_4130), B(bfd_4120)},
    {1472, 0xF1C0, 0x0100, "BTST{.B}", B(bfd_4130), B(bfd_4074)},
    // BTST Dn,#data: the source of the bit test is an immediate byte in an
    // extension word (mode 7, register 4), not the condition code register;
    // the word must be counted or every following instruction is misread.
    {1473, 0xF1FF, 0x013C, "BTST{.B}", B(bfd_4130), B(bfd_4340)},
    {1474, 0xFFF8, 0x0800, "BTST{.L}", B(bfd_4340), B(bfd_4120)},
    {1475, 0xFFC0, 0x0800, "BTST{.B}", B(bfd_4340), B(bfd_4074)},
    {1481, 0xF1F8, 0x01C0, "BSET{.L}", B(bfd_4130), B(bfd_4120)},
    {1482, 0xF1C0, 0x01C0, "BSET{.B}", B(bfd_4130), B(bfd_4072)},
    {1483, 0xFFF8, 0x08C0, "BSET{.L}", B(bfd_4340), B(bfd_4120)},
    {1484, 0xFFC0, 0x08C0, "BSET{.B}", B(bfd_4340), B(bfd_4072)},
    {1491, 0xF1F8, 0x0180, "BCLR{.L}", B(bfd_4130), B(bfd_4120)},
    {1492, 0xF1C0, 0x0180, "BCLR{.B}", B(bfd_4130), B(bfd_4072)},
    {1493, 0xFFF8, 0x0880, "BCLR{.L}", B(bfd_4340), B(bfd_4120)},
    {1494, 0xFFC0, 0x0880, "BCLR{.B}", B(bfd_4340), B(bfd_4072)},
    {1501, 0xF1F8, 0x0140, "BCHG{.L}", B(bfd_4130), B(bfd_4120)},
    {1502, 0xF1C0, 0x0140, "BCHG{.B}", B(bfd_4130), B(bfd_4072)},
    {1503, 0xFFF8, 0x0840, "BCHG{.L}", B(bfd_4340), B(bfd_4120)},
    {1504, 0xFFC0, 0x0840, "BCHG{.B}", B(bfd_4340), B(bfd_4072)},
    {1510, 0xF1F0, 0xC100, "ABCD{.B}", B(bfd_4230), NONE},
    {1520, 0xF1F0, 0x8100, "SBCD{.B}", B(bfd_4230), NONE},
    {1530, 0xFFC0, 0x4800, "NBCD{.B}", B(bfd_4072), NONE},
    {0, 0x0000, 0x0000, "****", NONE, NONE},
};
// The count includes the "****" row, whose zero mask and id stop find_row. swap_sets names rows
// 18, 19 and 23 to 26 of this list by index, so a row added or removed before them means changing
// those numbers too.
const int row_list_a_count = sizeof(row_list_a) / sizeof(row_list_a[0]);

// Additions for the 68010. Both MOVES rows have id 1821 and so share one size pair in v_s. The
// first catches mode 2, which the address descriptor of the second refuses.
Row row_list_b[] = {
    {1800, 0xFFC0, 0x42C0, "MOVE{.W}", T("CCR"), B(bfd_4072)},
    {1810, 0xFFFE, 0x4E7A, "MOVEC{.L}", B(bfd_4500), NONE},
    {1821, 0xFF38, 0x0E10, "MOVES~s", B(bfd_4510), NONE},
    {1821, 0xFF00, 0x0E00, "MOVES~s", B(bfd_4520), NONE},
    {1830, 0xFFFF, 0x4E74, "RTD", B(bfd_4330), NONE},
    {0, 0x0000, 0x0000, "****", NONE, NONE},
};
// Counts the closing "****" row as well.
const int row_list_b_count = sizeof(row_list_b) / sizeof(row_list_b[0]);

// Record 0 has the base rows alone and record 1 adds the 68010 rows. select_processor stops at the
// null first list, not at the id. Both records point to the same row_list_a, so a change of swap
// set affects both processors.
const ProcessorRecord processor_table[] = {
    {0, {row_list_a}},
    {1, {row_list_a, row_list_b}},
    {LIST_END, {nullptr}},
};

// The assembler tries the short branch before the 16-bit one: A19/A20,
// A24/A25 and A26/A27 change places.
const SwapSet swap_sets[] = {
    {SWAP_SET_ASSEMBLER,
     3,
     {{SWAP_EXCHANGE, &row_list_a[18], &row_list_a[19]},
      {SWAP_EXCHANGE, &row_list_a[23], &row_list_a[24]},
      {SWAP_EXCHANGE, &row_list_a[25], &row_list_a[26]}}},
    {0, 0, {}},
};

// "UNLK" is the usual spelling of the row the tables call "ULNK".
const Alias mnemonic_aliases[] = {{"DBF", "DBRA"}, {"UNLK", "ULNK"}, {nullptr, nullptr}};
// Operand texts are compared whole and with case respected, while lookup_alias ignores case for
// mnemonics. The null name ends the search.
const Alias operand_aliases[] = {{"Dx,Ay", "Ay,Dx"}, {nullptr, nullptr}};

// Kept by hand, so a new descriptor must be added here too. Ids 4040, 4050, 4061 and 4064 occur
// twice, with the plain descriptor ahead of its Overlay twin, so a search by id from the front
// meets the plain one first.
const Bfd* const all_bfds[] = {
    &bfd_4010,  &bfd_4021, &bfd_4022, &bfd_4023, &bfd_4030,  &bfd_4040, &bfd_4040o, &bfd_4041, &bfd_4050,
    &bfd_4050o, &bfd_4051, &bfd_4060, &bfd_4061, &bfd_4061o, &bfd_4062, &bfd_4063,  &bfd_4064, &bfd_4064o,
    &bfd_4070,  &bfd_4071, &bfd_4072, &bfd_4073, &bfd_4074,  &bfd_4075, &bfd_4076,  &bfd_4077, &bfd_4078,
    &bfd_4079,  &bfd_4081, &bfd_4082, &bfd_4090, &bfd_4100,  &bfd_4101, &bfd_4102,  &bfd_4103, &bfd_4104,
    &bfd_4105,  &bfd_4106, &bfd_4107, &bfd_4110, &bfd_4120,  &bfd_4130, &bfd_4140,  &bfd_4150, &bfd_4160,
    &bfd_4170,  &bfd_4180, &bfd_4190, &bfd_4201, &bfd_4202,  &bfd_4210, &bfd_4220,  &bfd_4230, &bfd_4240,
    &bfd_4251,  &bfd_4252, &bfd_4261, &bfd_4262, &bfd_4271,  &bfd_4272, &bfd_4281,  &bfd_4282, &bfd_4291,
    &bfd_4292,  &bfd_4301, &bfd_4302, &bfd_4310, &bfd_4320,  &bfd_4330, &bfd_4340,  &bfd_4350, &bfd_4360,
    &bfd_4370,  &bfd_4380, &bfd_4390, &bfd_4420, &bfd_4430,  &bfd_4440, &bfd_4450,  &bfd_4460, &bfd_4500,
    &bfd_4510,  &bfd_4520, &bfd_4531, &bfd_4532, &bfd_4540,  &bfd_4550,
};
// The list has no closing entry, so loops over it must stop by this count.
const int all_bfd_count = sizeof(all_bfds) / sizeof(all_bfds[0]);
