/* A CPU-bound mix for the 68000 core: a sieve, an insertion sort, a CRC-32
 * over a buffer, a little fixed-point arithmetic and string handling. It
 * returns a checksum of everything so a wrong instruction shows in D0. */
typedef unsigned int u32;
typedef unsigned short u16;
typedef unsigned char u8;

#define SIEVE 8192
#define SORTN 300
#define BUF 4096
#ifndef PASSES
#define PASSES 150
#endif

static u8 sieve[SIEVE];
static short numbers[SORTN];
static u8 buffer[BUF];
static u32 crc_table[256];

/* The state carries over from pass to pass: each one draws 300 values for the sort, then 4096 for
   the CRC buffer, so reordering those calls changes the checksum. */
static u32 rng = 12345;
static u32 next_random(void) {
  rng = rng * 1103515245u + 12345u;
  return rng >> 8;
}

static u32 count_primes(void) {
  u32 count = 0;
  for (int i = 0; i < SIEVE; i++) sieve[i] = 1;
  for (int i = 2; i < SIEVE; i++) {
    if (!sieve[i]) continue;
    count++;
    /* Starting at 2*i keeps i itself marked; for i = 2 this clears 4, 6, 8 and so on. */
    for (int j = i + i; j < SIEVE; j += i) sieve[j] = 0;
  }
  return count;
}

static u32 sort_numbers(void) {
  for (int i = 0; i < SORTN; i++) numbers[i] = (short)next_random();
  for (int i = 1; i < SORTN; i++) {
    short v = numbers[i];
    int j = i - 1;
    /* The index test must come first, or j = -1 would read before the array. */
    while (j >= 0 && numbers[j] > v) {
      numbers[j + 1] = numbers[j];
      j--;
    }
    numbers[j + 1] = v;
  }
  u32 sum = 0;
  /* Without the u16 cast a negative value would be sign-extended: -1 adds 65535 here. */
  for (int i = 0; i < SORTN; i++) sum = sum * 31 + (u16)numbers[i];
  return sum;
}

static u32 crc32(void) {
  for (u32 n = 0; n < 256; n++) {
    u32 c = n;
    for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    crc_table[n] = c;
  }
  for (int i = 0; i < BUF; i++) buffer[i] = (u8)next_random();
  u32 crc = 0xFFFFFFFFu;
  for (int i = 0; i < BUF; i++) crc = crc_table[(crc ^ buffer[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

static u32 fixed_point(void) {
  /* Iterate x' = x*x/2^12 + c with 16x16 multiplies and divides. */
  u32 acc = 0;
  for (short c = -200; c < 200; c += 3) {
    short x = 0;
    for (int i = 0; i < 24; i++) {
      int sq = (int)x * x;
      /* The limit of 8000 below bounds the square to 64000000, which shifts down to 15625, so the
         sum with c still fits a short. */
      x = (short)(sq >> 12) + c;
      if (x > 8000 || x < -8000) break;
    }
    acc += (u16)x;
    /* A negative c enters as its unsigned 16-bit value: -200 becomes 65336, remainder 11. */
    acc ^= (u16)(acc / 7 + (u16)c % 13);
  }
  return acc;
}

static u32 strings(void) {
  static const char words[] = "the quick brown fox jumps over the lazy dog";
  char out[64];
  u32 h = 5381;
  for (int round = 0; round < 40; round++) {
    int n = 0;
    /* The 43 characters and their terminator must fit in out. */
    for (const char* p = words; *p; p++) out[n++] = (char)(*p >= 'a' && *p <= 'z' ? *p - 32 : *p);
    out[n] = 0;
    for (int i = 0; i < n / 2; i++) {
      char t = out[i];
      out[i] = out[n - 1 - i];
      out[n - 1 - i] = t;
    }
    for (const char* p = out; *p; p++) h = h * 33 + (u8)*p;
  }
  return h;
}

u32 main(void) {
  u32 result = 0;
  for (int pass = 0; pass < PASSES; pass++) {
    /* Multiplying by 7 before each addition makes the result depend on which routine gave which
       value. */
    result = result * 7 + count_primes();
    result = result * 7 + sort_numbers();
    result = result * 7 + crc32();
    result = result * 7 + fixed_point();
    result = result * 7 + strings();
  }
  return result;
}
