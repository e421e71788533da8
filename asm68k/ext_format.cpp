#include "asm68k/ext_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool is_flag(char c) { return c && std::strchr("-+ #0$@", c) != nullptr; }

// The assembler's own flags before a hexadecimal or octal number: "+" and
// " " show a negative value as "-" and its magnitude ("+" also marks a
// positive one), "$" or "@" the radix, "@" a leading 0 before a letter
// digit. Returns the value whose digits follow.
template <class Out>
uint32_t put_prefix(Out& out, uint32_t v, int bits, bool hex, bool plus, bool blank, bool dollar, bool at) {
  const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  if (plus || blank) {
    if (v & (1u << (bits - 1))) {
      v = (0u - v) & mask;
      out += '-';
    } else if (plus) {
      out += '+';
    }
  }
  if (dollar) out += hex ? '$' : '@';
  if (at && hex) {
    const bool letter = bits == 8 ? v >= 0xA0 : bits == 16 ? v >= 0xA000 : (v >> 16) >= 0xA000;
    if (letter) out += '0';
  }
  return v;
}

// The digits of `v` (of `bits` bits) in conversion `conv` ("d" signed),
// right-aligned in `w` places, padded with zeros or with blanks.
template <class Out>
void put_digits(Out& out, uint32_t v, int bits, char conv, int w, bool zero) {
  const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  char digits[40];
  int n = 0;
  bool negative = false;
  uint32_t u = v;
  if (conv == 'd' && (v & (1u << (bits - 1)))) {
    negative = true;
    u = (0u - v) & mask;
  }
  const unsigned base = conv == 'X' || conv == 'x' ? 16 : conv == 'o' ? 8 : 10;
  const char* set = conv == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
  do {
    digits[n++] = set[u % base];
    u /= base;
  } while (u != 0 && n < 39);
  int len = n + (negative ? 1 : 0);
  if (!zero)
    for (; len < w; ++len) out += ' ';
  if (negative) out += '-';
  if (zero)
    for (; len < w; ++len) out += '0';
  while (n > 0) out += digits[--n];
}

// The conversions of the tables, formatted without building the printf
// texts: flags of the assembler's notation and at most one "0", a plain
// width, a hexadecimal, octal or (without "+" and " ") decimal conversion.
// Returns the characters used, or 0 (nothing written) for anything else,
// which format_one takes in full. The digits are those format_one makes.
template <class Out>
size_t format_usual(const char* f, uint32_t value, Out& out) {
  size_t i = 0;
  bool plus = false, blank = false, dollar = false, at = false, zero = false;
  for (;; ++i) {
    const char c = f[i];
    if (c == '+')
      plus = true;
    else if (c == ' ')
      blank = true;
    else if (c == '$')
      dollar = true;
    else if (c == '@')
      at = true;
    else if (c == '0' && !zero)
      zero = true;
    else if (c == '-' || c == '#' || c == '0')
      return 0;  // other printf flags
    else
      break;
  }
  int w = 0;
  for (; f[i] >= '0' && f[i] <= '9'; ++i) {
    w = w * 10 + (f[i] - '0');
    if (w > 1000) return 0;
  }
  if (f[i] == '.') return 0;
  int bits = 16;
  if (f[i] == 'l') {
    bits = 32;
    ++i;
  } else if (f[i] == 'h') {
    bits = 8;
    ++i;
  }
  const char conv = f[i];
  const bool hex = conv == 'X' || conv == 'x';
  const bool octal = conv == 'o';
  if (!hex && !octal && conv != 'u' && conv != 'd') return 0;
  if (!hex && !octal && (plus || blank)) return 0;
  ++i;
  const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  uint32_t v = value & mask;
  if (hex || octal) v = put_prefix(out, v, bits, hex, plus, blank, dollar, at);
  put_digits(out, v, bits, conv, w, zero);
  return i;
}

// One conversion starting after its "%"; returns the characters used.
template <class Out>
size_t format_one(const char* f, uint32_t value, Out& out) {
  if (const size_t used = format_usual(f, value, out)) return used;
  size_t i = 0;
  bool plus = false, blank = false, dollar = false, at = false;
  std::string ordinary;  // flags handed on to the ordinary formatting
  while (is_flag(f[i])) {
    char c = f[i++];
    if (c == '+')
      plus = true;
    else if (c == ' ')
      blank = true;
    else if (c == '$')
      dollar = true;
    else if (c == '@')
      at = true;
    else
      ordinary += c;
  }
  std::string width;
  while (f[i] >= '0' && f[i] <= '9') width += f[i++];
  if (f[i] == '.') {
    width += f[i++];
    while (f[i] >= '0' && f[i] <= '9') width += f[i++];
  }
  int bits = 16;
  if (f[i] == 'l') {
    bits = 32;
    ++i;
  } else if (f[i] == 'h') {
    bits = 8;
    ++i;
  }
  char conv = f[i];
  if (conv) ++i;
  const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  const uint32_t top = 1u << (bits - 1);
  uint32_t v = value & mask;
  const bool hex = conv == 'X' || conv == 'x';
  const bool octal = conv == 'o';
  if (hex || octal) {
    v = put_prefix(out, v, bits, hex, plus, blank, dollar, at);
  } else {
    if (plus) ordinary += '+';
    if (blank) ordinary += ' ';
  }
  // The usual case (no flags, or zero padding, and a plain width) is
  // formatted here directly; anything else goes through snprintf.
  if ((ordinary.empty() || ordinary == "0") && width.find('.') == std::string::npos &&
      (hex || octal || conv == 'u' || conv == 'd')) {
    put_digits(out, v, bits, conv, width.empty() ? 0 : std::atoi(width.c_str()), ordinary == "0");
    return i;
  }
  char buf[64];
  std::string printf_format = "%" + ordinary + width;
  if (hex || octal || conv == 'u') {
    printf_format += "l";
    printf_format += conv;
    std::snprintf(buf, sizeof buf, printf_format.c_str(), static_cast<unsigned long>(v));
  } else {
    long s = static_cast<long>(v);
    if (v & top) s -= static_cast<long>(mask) + 1;
    printf_format += "ld";
    std::snprintf(buf, sizeof buf, printf_format.c_str(), s);
  }
  out += buf;
  return i;
}

template <class Out>
void format_into(const char* format, uint32_t value, Out& out) {
  for (size_t i = 0; format[i];) {
    if (format[i] != '%') {
      out += format[i++];
    } else if (format[i + 1] == '%') {
      out += '%';
      i += 2;
    } else {
      i += 1 + format_one(format + i + 1, value, out);
    }
  }
}

}  // namespace

std::string format_extended(const char* format, uint32_t value) {
  std::string out;
  format_into(format, value, out);
  return out;
}

void format_extended(const char* format, uint32_t value, AsmText& out) {
  out.clear();
  format_into(format, value, out);
}
