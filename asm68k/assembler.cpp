// Assembly by pattern matching. Each row's mnemonic text, then its operand
// descriptors, are matched against the input; every descriptor that matched
// leaves a (descriptor, value) record, and once a whole row matched the
// records are OR-ed into the instruction words at the descriptors' positions.
// A failed alternative restores the input cursor and the records, so the
// next entry or row starts from the same place.
#include "asm68k/assembler.h"

#include <strings.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "asm68k/asm_lexer.h"
#include "asm68k/asm_symbols.h"
#include "asm68k/tables.h"

namespace {

constexpr size_t MAX_RECORDS = 32;  // fields of one instruction, with room to spare
// A terminator other than these two codes is the pattern character that has to come next in the
// input.
constexpr int TERM_BLANK = -1;      // after the mnemonic: a blank must follow
constexpr int TERM_OPERAND = 0;     // after an operand: "," or the end of the line

// The order of the records matters: write_fields counts a position below 5 from the word reached
// by the records before it.
struct Record {
  const Bfd* bfd;  // null: the row pattern
  int32_t value;
};

// FROM_INPUT reads at the cursor. WHOLE_OPERAND does too, and makes number, address and fixed
// descriptors check the terminator behind them. GIVEN_TEXT compares a piece already cut out of a
// word and leaves the cursor alone.
enum MatchMode { FROM_INPUT, WHOLE_OPERAND, GIVEN_TEXT };

struct AsmState {
  std::string line;
  size_t pos = 0;
  uint16_t processor = 0;
  uint32_t location = 0;
  std::vector<Record> records;
  int16_t error = ASM_SYSTEM;
  // Tells an unknown mnemonic from a known one whose operands did not fit.
  bool some_mnemonic_matched = false;
  bool records_full = false;
  bool table_fault = false;  // a table fault was met: the line shows "System error"
};
// One state shared by all the matching functions, so only one line can be assembled at a time.
// assemble_with_lists resets each field before it starts.
AsmState as;

struct Saved {
  size_t pos;
  size_t records;
};
Saved save() { return Saved{as.pos, as.records.size()}; }
// Cutting the tail off is enough, because records made after a save are inserted at or behind the
// saved count. The error code is left out on purpose: codes of failed alternatives are collected
// for the final message.
void restore(const Saved& s) {
  as.pos = s.pos;
  as.records.resize(s.records);
}

// How telling an error is. Each alternative that fails leaves its code, and
// a line that matches no row reports the most telling one of the last rank
// reached: a bad value beats a shape that did not fit, and a broken
// expression (undefined symbol, division by zero) beats both.
int error_rank(int16_t code) {
  switch (code) {
    case ASM_SYSTEM: return 0;
    case ASM_SYNTAX: return 1;
    case ASM_VALUE:
    case ASM_ADDRESS: return 3;
    case ASM_NESTING:
    case ASM_DIVISION_BY_ZERO:
    case ASM_STRING_TOO_LONG:
    case ASM_UNDEFINED_SYMBOL: return 4;
    default: return 2;
  }
}

// Returns false so that a caller can leave with "return fail(code)". At equal rank the later code
// wins: an illegal operand does not displace an earlier ASM_VALUE, but ASM_ADDRESS does. A system
// error is also kept in table_fault, since its own rank is the lowest.
bool fail(int16_t code) {
  if (code == ASM_SYSTEM) as.table_fault = true;
  if (error_rank(code) >= error_rank(as.error)) as.error = code;
  return false;
}

// Only blanks before the position count as a line start, so "*" is a comment in an otherwise empty
// line but the location once a mnemonic or label stands in front.
bool at_line_start(size_t pos) {
  for (size_t i = 0; i < pos && i < as.line.size(); ++i)
    if (as.line[i] != ' ' && as.line[i] != '\t') return false;
  return true;
}

AsmToken peek() { return scan_token(as.line, as.pos, at_line_start(as.pos), as.processor); }

// Inserts at a given index because a choice knows its own value only after its nested descriptors
// have matched, yet its record must stand before theirs for the word positions to come out right.
void add_record(size_t at, const Bfd* bfd, int32_t value) {
  if (as.records.size() >= MAX_RECORDS) {
    // Only flagged here; assemble_with_lists turns the flag into a system error, so an instruction
    // with a dropped field is not delivered.
    as.records_full = true;
    return;
  }
  as.records.insert(as.records.begin() + static_cast<long>(at), Record{bfd, value});
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool has_lower(const std::string& s) {
  for (char c : s)
    if (std::islower(static_cast<unsigned char>(c))) return true;
  return false;
}

// Word index a field at `position` would be written to after the records
// made so far, following the write rules.
int word_index_now(uint16_t position) {
  int cursor = 0;
  for (const Record& r : as.records) {
    if (r.bfd == nullptr || r.bfd->kind == BFD_FIXED) continue;
    // Must follow the same rule as write_fields. A long field at position 1 fills words 1 and 2
    // and leaves the cursor at 2, so another field at position 1 lands in word 3. Positions from 5
    // up name a word directly and do not move the cursor.
    if (r.bfd->position < 5) cursor = r.bfd->position + cursor + (mask_is_long(r.bfd->mask) ? 1 : 0);
  }
  return position < 5 ? position + cursor : position - 5;
}

// A byte or word field takes a value that fits it either unsigned or as a
// two's-complement negative number; -256..-129 (or -65536..-32769) fit
// neither and would silently turn into a different value.
bool in_range(uint32_t mask, int32_t v, bool is_signed) {
  // Moves the mask down to bit 0, so the tests depend on the width of the field and not on its
  // place in the word.
  uint32_t m = mask >> mask_shift(mask);
  if (m == 0xFFFFFFFFu) return true;
  if (m == 0xFF) return is_signed ? (v >= -128 && v <= 127) : (v >= -128 && v <= 0xFF);
  if (m == 0xFFFF) return is_signed ? (v >= -32768 && v <= 32767) : (v >= -32768 && v <= 0xFFFF);
  // Fields of other widths take no negative numbers, whatever is_signed says: a shifted mask of 7
  // accepts 0 to 7.
  return v >= 0 && static_cast<uint32_t>(v) <= m;
}

// The expected-terminator check; the input is not consumed.
bool terminator_holds(int term) {
  if (term == TERM_BLANK) {
    // The end token counts as well, so a ";" comment may follow the mnemonic without a blank.
    return as.pos >= as.line.size() || as.line[as.pos] == ' ' || as.line[as.pos] == '\t' ||
           peek().type == TOK_END;
  }
  AsmToken t = peek();
  if (term == TERM_OPERAND) return t.type == TOK_COMMA || t.type == TOK_END;
  // A string token holds its text without quotes, so the string ')' would pass for a closing
  // parenthesis if its type were not checked.
  return t.text.size() == 1 && t.text[0] == static_cast<char>(term) && t.type != TOK_STRING;
}

// The first significant pattern character at or after `p` (blanks and "~"
// skipped), or the enclosing terminator at the end of the pattern.
int next_terminator(const char* p, const char* end, int enclosing) {
  while (p < end && (*p == ' ' || *p == '~')) ++p;
  return p < end ? static_cast<unsigned char>(*p) : enclosing;
}

// Declared ahead because patterns contain descriptors and descriptors contain patterns:
// match_pattern and match_bfd call each other.
bool match_bfd(const Bfd* bfd, MatchMode mode, int term, const std::string* given);

// Reads a value from a given text with a scan format such as "%1d".
bool scan_given(const char* format, const std::string& text, int32_t* value) {
  // Works like sscanf but the whole text has to be used up: with "%1d" the text "3" gives 3, while
  // "12" fails because the width stops after one digit.
  size_t t = 0;
  bool got = false;
  for (const char* f = format; *f;) {
    if (*f == '%' && f[1] != '%') {
      ++f;
      while (*f && std::strchr("-+ #0$@", *f)) ++f;
      int width = 0;
      while (std::isdigit(static_cast<unsigned char>(*f))) width = width * 10 + (*f++ - '0');
      while (*f == 'l' || *f == 'h') ++f;
      char conv = *f ? *f++ : 'd';
      int base = (conv == 'x' || conv == 'X') ? 16 : conv == 'o' ? 8 : 10;
      if (width == 0) width = 16;
      uint32_t v = 0;
      int n = 0;
      while (t < text.size() && n < width) {
        int c = std::toupper(static_cast<unsigned char>(text[t]));
        // 99 is larger than any base and so stands for "not a digit".
        int d = std::isdigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
        if (d >= base) break;
        v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        ++t;
        ++n;
      }
      if (n == 0) return false;
      *value = static_cast<int32_t>(v);
      got = true;
    } else {
      if (t >= text.size() ||
          std::toupper(static_cast<unsigned char>(text[t])) != std::toupper(static_cast<unsigned char>(*f)))
        return false;
      ++t;
      ++f;
    }
  }
  return got && t == text.size();
}

// Matches a pattern against the input. `conv` receives the value read by a
// "%" conversion. `mnemonic` is true while the rest of a mnemonic text is
// matched (failed literal words set no error code then).
bool match_pattern(const char* pat, const char* end, uint16_t owner, int term, int32_t* conv, bool mnemonic) {
  // Consumes input through as.pos and may fail halfway with the cursor and records already
  // advanced. Undoing that is left to the callers, which restore a saved state or, in
  // find_next_row, reset it for the next row.
  const char* p = pat;
  while (p < end) {
    char c = *p;
    if (c == ' ' || c == '~') {
      ++p;
      continue;
    }
    // A digit in the pattern is compared by value and not by spelling, so the input "2-1" matches
    // a literal 1.
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '%' && p[1] != '%')) {
      ExprContext ctx{&as.line, as.processor, as.location};
      int32_t v;
      int16_t err = ASM_SYNTAX;
      if (!eval_expression(ctx, &as.pos, &v, &err)) return fail(err);
      if (c == '%') {
        // Flags, width and conversion letter are only skipped. The base comes from the prefix the
        // user typed, so a "%x" field also takes decimal input.
        ++p;
        while (p < end && !std::strchr("duoxX", *p)) ++p;
        if (p < end) ++p;
        if (conv) *conv = v;
      } else {
        int32_t literal = 0;
        while (p < end && std::isdigit(static_cast<unsigned char>(*p))) literal = literal * 10 + (*p++ - '0');
        if (v != literal) return fail(ASM_VALUE);
      }
      continue;
    }
    // Braces and brackets enclose an optional part. If it does not match, the input, the records
    // and the error code go back as if it had not been tried, and matching goes on behind the
    // closing bracket.
    if (c == '{' || c == '[') {
      const char* close =
          static_cast<const char*>(std::memchr(p, c == '{' ? '}' : ']', static_cast<size_t>(end - p)));
      if (close == nullptr) {
        table_fault("SYSTEM ERROR. Missing Right Default Brackt in BFD %u.\n", owner);
        return fail(ASM_SYSTEM);
      }
      // What must follow the optional part: the next significant pattern character, or the
      // enclosing terminator when the pattern ends here.
      int after = next_terminator(close + 1, end, term);
      Saved s = save();
      int16_t kept = as.error;
      if (!match_pattern(p + 1, close, owner, after, conv, mnemonic)) {
        restore(s);
        as.error = kept;
      }
      // Checked whether the part matched or was left out. A mistyped optional part is thus caught
      // here, since the input then does not stand at what follows.
      if (!terminator_holds(after)) return fail(after == TERM_BLANK ? ASM_FORMAT : ASM_ILLEGAL_OPERAND);
      p = close + 1;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c))) {
      const char* q = p;
      while (q < end && std::isalnum(static_cast<unsigned char>(*q))) ++q;
      std::string run(p, q);
      const Vsd* vsd = nullptr;
      const Bfd* bfd = nullptr;
      int at = 0;
      // Only a run with a lower-case letter can hold a placeholder; an upper-case run is a literal
      // word and skips the lookup.
      int found = has_lower(run) ? find_placeholder(run.c_str(), -1, owner, &vsd, &bfd, &at) : 0;
      if (found < 0) return fail(ASM_SYSTEM);
      if (found > 0) {
        size_t len = std::strlen(vsd->name);
        if (run.size() == len) {
          // The whole run is a placeholder, so its descriptor reads from the input itself, up to
          // whatever the pattern has next.
          if (!match_bfd(bfd, FROM_INPUT, next_terminator(q, end, term), nullptr)) return false;
        } else {
          // A placeholder inside a word ("Dn", "Am"): the word is one token
          // whose middle part is the placeholder's text.
          std::string prefix = upper(run.substr(0, static_cast<size_t>(at)));
          std::string suffix = upper(run.substr(static_cast<size_t>(at) + len));
          AsmToken t = peek();
          std::string text = upper(t.text);
          // The "<=" demands at least one character between prefix and suffix, so a bare "D" does
          // not match "Dn".
          if (t.type == TOK_END || t.type == TOK_STRING || text.size() <= prefix.size() + suffix.size() ||
              text.compare(0, prefix.size(), prefix) != 0 ||
              text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
            return mnemonic ? false : fail(ASM_ILLEGAL_OPERAND);
          // If the placeholder in "Dn" is "n", the input "d3" leaves "3". Registers arrive under
          // their first name, so SP is read as "A7" and leaves "7" for a pattern "An".
          std::string middle = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
          Saved s = save();
          // The word is consumed here because matching a given text does not move the cursor.
          as.pos = t.end;
          if (!match_bfd(bfd, GIVEN_TEXT, term, &middle)) {
            restore(s);
            return false;
          }
        }
      } else {
        AsmToken t = peek();
        if (t.type == TOK_STRING || strcasecmp(t.text.c_str(), run.c_str()) != 0)
          return mnemonic ? false : fail(ASM_ILLEGAL_OPERAND);
        as.pos = t.end;
      }
      p = q;
      continue;
    }
    AsmToken t = peek();
    // Punctuation must be a token of its own. It is compared by text, so characters without a
    // token type, such as "#", work too.
    if (t.type == TOK_STRING || t.text.size() != 1 || t.text[0] != c) return fail(ASM_ILLEGAL_OPERAND);
    as.pos = t.end;
    ++p;
  }
  return true;
}

bool match_text(const char* text, uint16_t owner, int term, int32_t* conv = nullptr) {
  return match_pattern(text, text + std::strlen(text), owner, term, conv, false);
}

// An enumeration or pattern-list entry (or its operand alias).
bool match_entry(const Bfd* owner, const Ref& entry, MatchMode mode, int term, const std::string* given) {
  if (entry.kind == REF_BFD) return match_bfd(entry.bfd, mode, term, given);
  if (entry.kind != REF_TEXT) return false;
  if (mode == GIVEN_TEXT) return strcasecmp(entry.text, given->c_str()) == 0;
  if (!match_text(entry.text, owner->id, term)) return false;
  // An entry that fits only the beginning of the operand has to fail so that a longer one gets its
  // turn: a pattern "(An)" must not accept "(A0)+".
  if (!terminator_holds(term)) return fail(ASM_ILLEGAL_OPERAND);
  return true;
}

bool try_entry(const Bfd* bfd, const Ref& entry, int32_t value, MatchMode mode, int term,
               const std::string* given) {
  Saved s = save();
  if (match_entry(bfd, entry, mode, term, given)) {
    // Goes in at the saved count, in front of the records that nested descriptors made during the
    // match.
    add_record(s.records, bfd, value);
    return true;
  }
  restore(s);
  // The alias is a second spelling, tried only after the entry's own text has failed; it records
  // the same value. A piece of a word is not looked up this way.
  if (bfd->mode == MODE_ALIAS && entry.kind == REF_TEXT && mode != GIVEN_TEXT) {
    if (const char* alias = lookup_alias(entry.text, false)) {
      Ref alt{REF_TEXT, alias, nullptr};
      if (match_entry(bfd, alt, mode, term, given)) {
        add_record(s.records, bfd, value);
        return true;
      }
      restore(s);
    }
  }
  return false;
}

bool match_choice(const Bfd* bfd, MatchMode mode, int term, const std::string* given) {
  int n = entry_count(bfd);
  if (n < 0) return fail(ASM_SYSTEM);
  // An overlay does not choose freely. It takes the entry picked by an earlier record of its
  // group, meaning the same id without its last digit: 123 and 127 belong together. Without such a
  // record it is searched like any other choice below.
  if (bfd->mode == MODE_OVERLAY) {
    for (const Record& r : as.records) {
      if (r.bfd == nullptr || r.bfd == bfd || r.bfd->mode == MODE_OVERLAY || r.bfd->id / 10 != bfd->id / 10)
        continue;
      uint16_t v = static_cast<uint16_t>(r.value);
      if (find_in_list(bfd->exceptions, v, bfd->id, "Exceptions") != -1) {
        table_fault("SYSTEM ERROR. Inconsistent Exceptions in Overlay-BFD %u.\n", bfd->id);
        return fail(ASM_SYSTEM);
      }
      int index = v;
      // The value of a pattern descriptor is not an index, so its place in the pattern list has to
      // be looked up first.
      if (bfd->kind == BFD_PATTERN) {
        index = find_in_list(bfd->patterns, v, bfd->id, "Patterns");
        if (index < 0) {
          table_fault("SYSTEM ERROR. Inconsistent Patterns in Overlay-BFD %u.\n", bfd->id);
          return fail(ASM_SYSTEM);
        }
      }
      if (index >= n || bfd->entries[index].kind == REF_NONE) {
        table_fault("SYSTEM ERROR. Inconsistent Syntaxes in Overlay-BFD %u.\n", bfd->id);
        return fail(ASM_SYSTEM);
      }
      return try_entry(bfd, bfd->entries[index], v, mode, term, given);
    }
  }
  // The first entry that matches wins, so the order in the table is the order of preference. The
  // recorded value is the index for an enumeration and the parallel element of `patterns` for a
  // pattern list, which may end early with LIST_END.
  for (int i = 0; i < n; ++i) {
    const Ref& entry = bfd->entries[i];
    if (entry.kind == REF_NONE) continue;
    int32_t value = i;
    if (bfd->kind == BFD_PATTERN) {
      if (bfd->patterns[i] == LIST_END) break;
      value = bfd->patterns[i];
    }
    int ex = find_in_list(bfd->exceptions, static_cast<uint16_t>(value), bfd->id, "Exceptions");
    if (ex == -2) return fail(ASM_SYSTEM);
    // Values listed as exceptions are passed over even when their text would match.
    if (ex >= 0) continue;
    if (try_entry(bfd, entry, value, mode, term, given)) return true;
  }
  return false;
}

int find_register(const Bfd* bfd, const std::string& text) {
  for (int k = 0; k < 16; ++k) {
    // The direction only decides which of two equal names is found first; the result is the index
    // into `names` either way, and match_reglist uses it as the bit number.
    int i = bfd->reverse ? 15 - k : k;
    if (bfd->names[i] && strcasecmp(bfd->names[i], text.c_str()) == 0) return i;
  }
  return -1;
}

bool match_reglist(const Bfd* bfd) {
  Saved s = save();
  // One bit per register. With names in the order D0 to D7, A0 to A7 and "/" as the separator,
  // "D0-D2/A1" sets bits 0, 1, 2 and 9, or $0207.
  uint32_t bits = 0;
  for (;;) {
    AsmToken t = peek();
    int first = find_register(bfd, t.text);
    if (first < 0) {
      restore(s);
      return fail(ASM_ILLEGAL_OPERAND);
    }
    as.pos = t.end;
    int last = first;
    AsmToken sep = peek();
    if (sep.type == TOK_MINUS) {
      as.pos = sep.end;
      AsmToken t2 = peek();
      last = find_register(bfd, t2.text);
      if (last < 0) {
        restore(s);
        return fail(ASM_ILLEGAL_OPERAND);
      }
      as.pos = t2.end;
      sep = peek();
      // A range has exactly two ends; "D0-D2-D4" is refused.
      if (sep.type == TOK_MINUS) {
        restore(s);
        return fail(ASM_ILLEGAL_OPERAND);
      }
    }
    // The ends may come in either order, so "D3-D0" means the same as "D0-D3".
    int lo = first < last ? first : last, hi = first < last ? last : first;
    for (int i = lo; i <= hi; ++i) {
      // Naming a register twice is an error, also when ranges overlap as in "D0-D3/D2".
      if (bits & (1u << i)) {
        restore(s);
        return fail(ASM_ILLEGAL_OPERAND);
      }
      bits |= 1u << i;
    }
    // The comma or line end stays unread, because match_list looks for it next.
    if (sep.type == TOK_COMMA || sep.type == TOK_END) break;
    if (sep.text != std::string(1, bfd->separator)) {
      restore(s);
      return fail(ASM_ILLEGAL_OPERAND);
    }
    as.pos = sep.end;
  }
  add_record(s.records, bfd, static_cast<int32_t>(bits));
  return true;
}

bool match_number(const Bfd* bfd, MatchMode mode, int term, const std::string* given) {
  Saved s = save();
  int32_t v = 0;
  if (mode == GIVEN_TEXT) {
    // A piece of a word that is no number fails without an error code; it usually just means that
    // another row is wanted.
    if (!scan_given(bfd->text, *given, &v)) return false;
  } else if (!match_text(bfd->text, bfd->id, term, &v)) {
    restore(s);
    return false;
  }
  // ASM_VALUE outranks the illegal-operand codes that later alternatives leave, so 300 in a byte
  // field is still reported as a value error if no row takes the line.
  if (!in_range(bfd->mask, v, false)) {
    restore(s);
    return fail(ASM_VALUE);
  }
  if (mode == WHOLE_OPERAND && !terminator_holds(term)) {
    restore(s);
    return fail(ASM_ILLEGAL_OPERAND);
  }
  add_record(s.records, bfd, v);
  return true;
}

bool match_address(const Bfd* bfd, MatchMode mode, int term) {
  Saved s = save();
  int32_t v = 0;
  // An address is an expression read from the input, so it cannot come from a piece of a word.
  if (mode == GIVEN_TEXT || !match_text(bfd->text, bfd->id, term, &v)) {
    restore(s);
    return false;
  }
  // The mask moved down to bit 0: $FF and $FFFF tell byte and word fields apart wherever they lie
  // in the instruction.
  const uint32_t width = bfd->mask >> mask_shift(bfd->mask);
  if (bfd->pc_offset != PC_ABSOLUTE) {
    // Relative to the word holding the displacement (see the disassembler).
    int index = word_index_now(bfd->position);
    // At location $1000 with a pc_offset of 2, the target $1010 gives the displacement $0E.
    uint32_t base = as.location + static_cast<uint32_t>(bfd->pc_offset);
    // Each word in front of the displacement beyond the first moves the base by 2 bytes: in word 2
    // it counts from 2 bytes further on than in word 1.
    if (index > 1) base += 2u * static_cast<uint32_t>(index - 1);
    v = static_cast<int32_t>(static_cast<uint32_t>(v) - base);
    // A zero 8-bit branch displacement would read as the 16-bit form, so
    // the short form cannot reach the next word: out of its range. Where
    // the 16-bit form is allowed too ("BRA *+2") that row takes the line.
    if (width == 0xFF && bfd->position == 0 && v == 0) {
      restore(s);
      return fail(ASM_ADDRESS);
    }
    if (!in_range(bfd->mask, v, true)) {
      restore(s);
      return fail(ASM_ADDRESS);
    }
  } else if (width == 0xFFFF) {
    // The CPU sign-extends a short address: $0000-$7FFF and $FF8000-$FFFFFF
    // (24-bit) are reachable, $8000-$FFFF need the long form.
    uint32_t u = static_cast<uint32_t>(v);
    uint32_t a24 = u & 0xFFFFFFu;
    bool high = (u <= 0xFFFFFFu || u >= 0xFFFF8000u) && a24 >= 0xFF8000u;
    // Fails without an error code, since the address itself is good and only needs a row with the
    // long form.
    if (!high && u >= 0x8000u && u <= 0xFFFFu) {
      restore(s);
      return false;
    }
    if (!high && u > 0x7FFFu) {
      restore(s);
      return fail(ASM_ADDRESS);
    }
    // $FF9000 and $FFFF9000 are both stored as $9000, which sign extension turns back into the
    // high address.
    v = static_cast<int32_t>(u & 0xFFFFu);
  } else if (width == 0xFF && (static_cast<uint32_t>(v) & 0x80u) && static_cast<uint32_t>(v) <= 0xFFu) {
    // An 8-bit field that is not relative refuses $80 to $FF without an error code, leaving them
    // to other rows; it takes -128 to 127.
    restore(s);
    return false;
  } else if (!in_range(bfd->mask, v, false)) {
    restore(s);
    return fail(ASM_ADDRESS);
  }
  if (mode == WHOLE_OPERAND && !terminator_holds(term)) {
    restore(s);
    return fail(ASM_ILLEGAL_OPERAND);
  }
  add_record(s.records, bfd, v);
  return true;
}

bool match_bfd(const Bfd* bfd, MatchMode mode, int term, const std::string* given) {
  switch (bfd->kind) {
    case BFD_ENUM:
    case BFD_PATTERN: return match_choice(bfd, mode, term, given);
    // A register list is read from the input and cannot be part of a word.
    case BFD_REGLIST: return mode != GIVEN_TEXT && match_reglist(bfd);
    // A fixed text selects no bits and makes no record of its own; placeholders inside it still
    // make theirs.
    case BFD_FIXED: {
      if (mode == GIVEN_TEXT) return strcasecmp(bfd->text, given->c_str()) == 0;
      Saved s = save();
      if (match_text(bfd->text, bfd->id, term) && (mode != WHOLE_OPERAND || terminator_holds(term)))
        return true;
      restore(s);
      // The alias starts again from the restored state, so nothing of the first attempt remains.
      if (bfd->mode == MODE_ALIAS) {
        if (const char* alias = lookup_alias(bfd->text, false)) {
          if (match_text(alias, bfd->id, term) && (mode != WHOLE_OPERAND || terminator_holds(term)))
            return true;
          restore(s);
        }
      }
      return fail(ASM_ILLEGAL_OPERAND);
    }
    case BFD_NUMBER: return match_number(bfd, mode, term, given);
    case BFD_ADDRESS: return match_address(bfd, mode, term);
    default: table_fault("SYSTEM ERROR. Undefined Kind of BFD %u.\n", bfd->id); return fail(ASM_SYSTEM);
  }
}

bool match_operand(const Ref& ref) {
  if (ref.kind == REF_TEXT) {
    AsmToken t = peek();
    // An operand that is missing altogether fails here, before anything is compared with an empty
    // token.
    if (t.type == TOK_END || t.type == TOK_COMMA) return fail(ASM_ILLEGAL_OPERAND);
    // A numeric operand in the table is compared by value, so an expression may stand for it. The
    // local position leaves the input unread until the values agree.
    if (std::isdigit(static_cast<unsigned char>(ref.text[0]))) {
      ExprContext ctx{&as.line, as.processor, as.location};
      int32_t v;
      int16_t err = ASM_SYNTAX;
      size_t pos = as.pos;
      if (!eval_expression(ctx, &pos, &v, &err)) return fail(err);
      if (v != static_cast<int32_t>(std::strtol(ref.text, nullptr, 10))) return fail(ASM_ILLEGAL_OPERAND);
      as.pos = pos;
      return true;
    }
    if (t.type == TOK_STRING || strcasecmp(t.text.c_str(), ref.text) != 0) return fail(ASM_ILLEGAL_OPERAND);
    as.pos = t.end;
    return true;
  }
  if (ref.kind == REF_BFD) return match_bfd(ref.bfd, WHOLE_OPERAND, TERM_OPERAND, nullptr);
  return false;
}

// The first element of a mnemonic text against the mnemonic word.
bool match_first_element(const Row* row, const std::string& word, const char** rest) {
  // Only the leading letters and digits are compared with the typed word. `rest` is set behind
  // them, where match_pattern goes on with the remainder of the mnemonic, such as a size suffix.
  const char* p = row->mnemonic;
  const char* q = p;
  while (*q && std::isalnum(static_cast<unsigned char>(*q))) ++q;
  *rest = q;
  std::string run(p, q);
  if (run.empty()) return false;
  const Vsd* vsd;
  const Bfd* bfd;
  int at;
  int found = has_lower(run) ? find_placeholder(run.c_str(), -1, row->id, &vsd, &bfd, &at) : 0;
  if (found < 0) return fail(ASM_SYSTEM);
  if (found == 0) return strcasecmp(run.c_str(), word.c_str()) == 0;
  size_t len = std::strlen(vsd->name);
  std::string prefix = upper(run.substr(0, static_cast<size_t>(at)));
  std::string suffix = upper(run.substr(static_cast<size_t>(at) + len));
  std::string text = upper(word);
  if (text.size() <= prefix.size() + suffix.size() || text.compare(0, prefix.size(), prefix) != 0 ||
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  // For a run "DBcc" whose placeholder is "cc", the word DBNE leaves "NE" for the descriptor.
  std::string middle = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  return match_bfd(bfd, GIVEN_TEXT, TERM_BLANK, &middle);
}

// Next row from `from` whose whole mnemonic text matches; null when none.
Row* find_next_row(Row* from, bool first_call, const std::string& word, size_t after_word) {
  for (Row* row = from; !is_terminator(row); ++row) {
    // Each row starts again directly behind the mnemonic word and without records, so nothing of
    // the previous row's attempt is carried over.
    as.pos = after_word;
    as.records.clear();
    const char* rest;
    int16_t kept = as.error;
    if (!match_first_element(row, word, &rest)) {
      as.error = kept;
      // The first call searches the whole list. Later calls stop at the first row whose leading
      // element differs, so rows that share a mnemonic must stand next to each other in the table.
      if (!first_call) return nullptr;
      continue;
    }
    if (match_pattern(rest, rest + std::strlen(rest), row->id, TERM_BLANK, nullptr, true)) return row;
    // A row whose size suffix does not fit is no attempt at the operands:
    // keep the error of the last real attempt.
    as.error = kept;
  }
  return nullptr;
}

Row* match_list(Row* list, const std::string& word, size_t after_word) {
  Row* start = list;
  for (bool first = true;; first = false) {
    Row* row = find_next_row(start, first, word, after_word);
    if (row == nullptr) return nullptr;
    as.some_mnemonic_matched = true;
    // If the operands do not fit, the search goes on with the row behind this one.
    start = row + 1;
    if (row->op1.kind != REF_NONE) {
      if (!match_operand(row->op1)) continue;
      if (row->op2.kind != REF_NONE) {
        AsmToken comma = peek();
        // A missing comma ends the work on this list instead of moving on to its next row;
        // assemble_with_lists still tries the following lists.
        if (comma.type != TOK_COMMA) {
          fail(ASM_FORMAT);
          return nullptr;
        }
        as.pos = comma.end;
        if (!match_operand(row->op2)) continue;
      }
    }
    // Input left over behind the operands also ends this list, without a look at its remaining
    // rows.
    if (peek().type != TOK_END) {
      fail(ASM_NOT_TERMINATED);
      return nullptr;
    }
    // The row pattern can come last, because write_fields puts it in word 0 and does not move the
    // cursor for it.
    add_record(as.records.size(), nullptr, row->pattern);
    return row;
  }
}

bool write_fields(uint16_t code[MAX_INSTRUCTION_WORDS], uint16_t* length) {
  // Fields are OR-ed in, so the caller has to clear `code` beforehand, as assemble_with_lists
  // does. `cursor` is the word reached by the last relative field and `highest` the last word
  // used.
  int cursor = 0, highest = 0;
  for (const Record& r : as.records) {
    if (r.bfd == nullptr) {
      code[0] |= static_cast<uint16_t>(r.value);
      continue;
    }
    if (r.bfd->kind == BFD_FIXED) continue;
    const int p = r.bfd->position;
    const int i = p < 5 ? p + cursor : p - 5;
    const bool two = mask_is_long(r.bfd->mask);
    const int last = two ? i + 1 : i;
    // An instruction has at most five words, 0 to 4. Both halves of a long field are checked
    // before anything is stored.
    if (i < 0 || last > 4) {
      table_fault("SYSTEM ERROR. Code Offset Goes Over.\n");
      return false;
    }
    // The mask also cuts negative values to size: -1 in a byte field becomes $FF.
    uint32_t field = (static_cast<uint32_t>(r.value) << mask_shift(r.bfd->mask)) & r.bfd->mask;
    if (two) {
      // The upper half goes into the lower word index, the 68000's big-endian order.
      code[i] |= static_cast<uint16_t>(field >> 16);
      code[i + 1] |= static_cast<uint16_t>(field & 0xFFFF);
    } else {
      code[i] |= static_cast<uint16_t>(field);
    }
    if (p < 5) cursor = last;
    // Gives the length: a long field in words 1 and 2 makes three words, and an instruction
    // without extension words is one word long.
    if (last > highest) highest = last;
  }
  *length = static_cast<uint16_t>(highest + 1);
  return true;
}

}  // namespace

int16_t assemble_with_lists(Row* const* lists, uint32_t address, const std::string& line,
                            uint16_t code[MAX_INSTRUCTION_WORDS], uint16_t& length, bool& produced,
                            std::string& error_text, uint16_t processor) {
  // A line that is empty, a comment or only a label succeeds with these values: the result is 1,
  // `produced` stays false and the length is 0.
  produced = false;
  length = 0;
  for (int i = 0; i < MAX_INSTRUCTION_WORDS; ++i) code[i] = 0;
  as.line = line;
  as.pos = 0;
  as.processor = processor;
  as.location = address;
  as.records.clear();
  as.error = ASM_SYSTEM;
  as.some_mnemonic_matched = false;
  as.records_full = false;
  as.table_fault = false;

  AsmToken t = peek();
  if (t.type == TOK_LABEL) {
    uint32_t existing;
    // Any symbol that already has a value counts as a duplicate, not just an earlier label.
    if (asm_symbol_value(t.text.c_str(), &existing)) {
      error_text = asm_error_text(ASM_DUPLICATE_LABEL);
      return 0;
    }
    // Defined before the operands are read, so the instruction can refer to its own label, as in
    // "L1: BRA L1".
    if (!asm_define_label(t.text.c_str(), address)) {
      error_text = asm_error_text(ASM_STORAGE_FULL);
      return 0;
    }
    as.pos = t.end;
    t = peek();
  }
  if (t.type == TOK_END) return 1;
  // Registers, numbers and punctuation cannot be mnemonics; they are refused before any table is
  // searched.
  if (t.type != TOK_NAME) {
    error_text = asm_error_text(ASM_INVALID_OPCODE);
    return 0;
  }
  std::string word = t.text;
  if (const char* alias = lookup_alias(word.c_str(), true)) word = alias;

  Row* row = nullptr;
  // The lists are tried in order until a row matches. The error code carries over from one list to
  // the next, so the final message may come from any of them.
  for (int l = 0; l < MAX_ROW_LISTS && lists[l] != nullptr && row == nullptr; ++l)
    row = match_list(lists[l], word, t.end);
  if (row == nullptr) {
    // The collected error counts only if some mnemonic matched; otherwise the operation is
    // unknown. A table fault overrides both.
    int16_t code = as.some_mnemonic_matched ? as.error : static_cast<int16_t>(ASM_UNKNOWN_OPCODE);
    error_text = asm_error_text(as.table_fault ? static_cast<int16_t>(ASM_SYSTEM) : code);
    return 0;
  }
  if (as.records_full || !write_fields(code, &length)) {
    // Clears words already filled in, so the caller does not receive part of an instruction.
    for (int i = 0; i < MAX_INSTRUCTION_WORDS; ++i) code[i] = 0;
    length = 0;
    error_text = asm_error_text(ASM_SYSTEM);
    return 0;
  }
  produced = true;
  return 1;
}

int16_t assemble(uint32_t address, const std::string& line, uint16_t code[MAX_INSTRUCTION_WORDS],
                 uint16_t& length, bool& produced, std::string& error_text, uint16_t processor) {
  produced = false;
  length = 0;
  // The outputs are set here as well, because an unknown processor returns before
  // assemble_with_lists can do it.
  for (int i = 0; i < MAX_INSTRUCTION_WORDS; ++i) code[i] = 0;
  const ProcessorRecord* cpu = select_processor(processor);
  if (cpu == nullptr) {
    error_text = asm_error_text(ASM_SYSTEM);
    return 0;
  }
  // The assembler tries the short branch rows before the 16-bit ones.
  select_swap_set(SWAP_SET_ASSEMBLER);
  int16_t ok = assemble_with_lists(cpu->lists, address, line, code, length, produced, error_text, processor);
  // The selection outlasts this call, so table order is put back after success and failure alike.
  // An early return between the two selections would leave the assembler's order in force.
  select_swap_set(SWAP_SET_TABLE_ORDER);
  return ok;
}
