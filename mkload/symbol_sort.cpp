#include "mkload/symbol_sort.h"

#include "mkload/line_input.h"
#include "mkload/symbol_convert.h"
#include "mkload/temp_files.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr size_t RECORD_CAPACITY = SORT_AREA_BYTES / sizeof(SymbolRecord);
static_assert(RECORD_CAPACITY >= SORT_MAX_NAMES);
constexpr size_t NAME_FILE_BUFFER = 64 * 1024;

bool record_before(const SymbolRecord& a, const SymbolRecord& b) {
  return a.value != b.value ? a.value < b.value : a.number < b.number;
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view next_word(std::string_view line, size_t& pos) {
  while (pos < line.size() && is_space(line[pos])) ++pos;
  size_t start = pos;
  while (pos < line.size() && !is_space(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A value as the loader reads it: any "$" signs, then hexadecimal digits of
// which the first 8 count. False when no digit follows the "$" signs.
bool parse_value(std::string_view word, uint32_t& value) {
  size_t i = 0;
  while (i < word.size() && word[i] == '$') ++i;
  value = 0;
  size_t digits = 0;
  for (; i < word.size() && hex_value(word[i]) >= 0; ++i, ++digits)
    if (digits < 8) value = (value << 4) | static_cast<uint32_t>(hex_value(word[i]));
  return digits > 0;
}

// Stores a name as a 32-byte record: up to 31 characters, blanks, a NUL.
void put_name_record(char* slot, std::string_view name) {
  size_t n = name.size() < SORT_MAX_NAME ? name.size() : SORT_MAX_NAME;
  std::memcpy(slot, name.data(), n);
  std::memset(slot + n, ' ', SORT_MAX_NAME - n);
  slot[SORT_MAX_NAME] = '\0';
}

std::string_view name_of_record(const char* slot) {
  size_t n = 0;
  while (n < SORT_MAX_NAME && slot[n] != '\0') ++n;
  while (n > 0 && slot[n - 1] == ' ') --n;
  return std::string_view(slot, n);
}

// A run file: sorted symbol records, reached through its descriptor only.
// The file is unlinked as soon as it exists, so that no run file can outlive
// the program, however it ends.
// A reused file is overwritten from the start rather than truncated, so its
// end may hold stale records beyond the run's length.
struct RunFile {
  int fd = -1;
  uint32_t batches = 0;  // how many batches the run holds
  size_t length = 0;     // records in the run
  size_t read_pos = 0;   // records read so far
};

struct SortRun {
  std::string work_dir;
  std::unique_ptr<SymbolRecord[]> records;
  std::unique_ptr<char[]> names;
  std::unique_ptr<char[]> modules;

  FILE* input = nullptr;
  LineReader reader;
  std::string line;
  size_t line_pos = 0;
  bool have_line = false;

  FILE* name_file = nullptr;
  FILE* module_file = nullptr;
  std::unique_ptr<char[]> name_buffers;  // stdio buffers of the two name files
  // The runs in input order. Two neighbouring runs of the same size are
  // merged as soon as they exist, so only about log2(batches) runs, and
  // run files, are alive at a time.
  std::vector<RunFile> runs;
  // Run files already merged, emptied for reuse: cheaper than closing one
  // file and creating the next.
  std::vector<RunFile> spent_runs;
  size_t max_runs = SORT_MAX_RUNS;
  // Blocks of the two runs being merged and of the merged run.
  std::vector<SymbolRecord> a_block, b_block, out_block;

  uint32_t next_symbol = 0;
  int32_t next_module = 0;
  int32_t current_module = -1;
  size_t batch_symbols = 0;
  size_t batch_modules = 0;
};

void report(const char* what) { std::fprintf(stderr, "File %s\n", what); }

// Creates a temporary file of the sort and removes its name at once; -1 when
// it cannot be created.
int new_anonymous_file(const SortRun& s) {
  std::string name;
  int fd = create_unique_file(s.work_dir, "vo", "", name);
  if (fd < 0) return -1;
  // Tracked for the moment between creating and unlinking, in case a
  // signal falls in between.
  bool tracked = track_file(name);
  unlink(name.c_str());
  if (tracked) untrack_file(name);
  return fd;
}

FILE* new_name_file(const SortRun& s) {
  int fd = new_anonymous_file(s);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w+b");
  if (!f) close(fd);
  return f;
}

bool write_all(FILE* f, const void* data, size_t size, size_t count) {
  if (count == 0) return true;
  if (std::fwrite(data, size, count, f) != count) {
    report("access error");
    return false;
  }
  return true;
}

bool close_file(FILE*& f) {
  if (!f) return true;
  int rc = std::fclose(f);
  f = nullptr;
  if (rc != 0) {
    report("not closed");
    return false;
  }
  return true;
}

bool close_run(RunFile& run) {
  if (run.fd < 0) return true;
  int rc = close(run.fd);
  run.fd = -1;
  if (rc != 0) {
    report("not closed");
    return false;
  }
  return true;
}

bool write_records(RunFile& run, const SymbolRecord* records, size_t count) {
  const char* p = reinterpret_cast<const char*>(records);
  size_t left = count * sizeof(SymbolRecord);
  while (left > 0) {
    ssize_t n = write(run.fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      report("access error");
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  run.length += count;
  return true;
}

// Reads the next block of up to SORT_BLOCK records of the run; returns the
// count, or -1 on a read error (a run found shorter than written counts as one).
long read_block(RunFile& run, SymbolRecord* block) {
  size_t records = run.length - run.read_pos;
  if (records > SORT_BLOCK) records = SORT_BLOCK;
  char* p = reinterpret_cast<char*>(block);
  size_t want = records * sizeof(SymbolRecord);
  size_t got = 0;
  while (got < want) {
    ssize_t n = read(run.fd, p + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      report("access error");
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got != want) {
    report("access error");
    return -1;
  }
  run.read_pos += records;
  return static_cast<long>(records);
}

bool rewind_run(RunFile& run) {
  run.read_pos = 0;
  if (lseek(run.fd, 0, SEEK_SET) != 0) {
    report("access error");
    return false;
  }
  return true;
}

// A file for a new run: a spent one, or a new one.
bool new_run(SortRun& s, RunFile& run) {
  while (!s.spent_runs.empty()) {
    RunFile spent = s.spent_runs.back();
    s.spent_runs.pop_back();
    if (lseek(spent.fd, 0, SEEK_SET) == 0) {
      run.fd = spent.fd;
      run.length = 0;
      run.read_pos = 0;
      return true;
    }
    close_run(spent);
  }
  run.fd = new_anonymous_file(s);
  if (run.fd < 0) {
    report("not open");
    return false;
  }
  return true;
}

// Collects the next batch into the working store; at the end of the input the
// batch comes back empty.
void read_batch(SortRun& s) {
  s.batch_symbols = 0;
  s.batch_modules = 0;
  for (;;) {
    if (!s.have_line) {
      if (!read_line(s.reader, s.line)) return;
      s.have_line = true;
      s.line_pos = 0;
    }
    std::string_view line = s.line;
    if (is_module_line(line)) {
      if (s.batch_modules == SORT_MAX_NAMES)
        return;  // the module area is full: the line opens the next batch
      size_t pos = 2;
      std::string_view name = next_word(line, pos);
      put_name_record(s.modules.get() + s.batch_modules * SORT_NAME_BYTES, name);
      ++s.batch_modules;
      s.current_module = s.next_module++;
      s.have_line = false;
      continue;
    }
    for (;;) {
      if (s.batch_symbols == SORT_MAX_NAMES) return;  // the name area is full: the rest of the line waits
      size_t pos = s.line_pos;
      std::string_view name = next_word(line, pos);
      std::string_view value_word = next_word(line, pos);
      uint32_t value = 0;
      if (name.empty() || value_word.empty() || !parse_value(value_word, value)) {
        s.have_line = false;  // the loader ignores the rest of such a line too
        break;
      }
      s.line_pos = pos;
      SymbolRecord& r = s.records[s.batch_symbols];
      r.module = s.current_module;
      r.number = s.next_symbol++;
      r.value = value;
      put_name_record(s.names.get() + s.batch_symbols * SORT_NAME_BYTES, name);
      ++s.batch_symbols;
    }
    if (s.batch_symbols >= SORT_BATCH_TARGET) return;
  }
}

// Merges the last two runs into one.
bool merge_last_pair(SortRun& s) {
  RunFile a = s.runs[s.runs.size() - 2];
  RunFile b = s.runs[s.runs.size() - 1];
  s.runs.resize(s.runs.size() - 2);
  RunFile out;
  out.batches = a.batches + b.batches;
  std::vector<SymbolRecord>& a_block = s.a_block;
  std::vector<SymbolRecord>& b_block = s.b_block;
  std::vector<SymbolRecord>& out_block = s.out_block;
  a_block.resize(SORT_BLOCK);
  b_block.resize(SORT_BLOCK);
  out_block.resize(SORT_BLOCK);
  bool ok = rewind_run(a) && rewind_run(b) && new_run(s, out);
  long a_len = 0, a_pos = 0, b_len = 0, b_pos = 0;
  size_t out_len = 0;
  bool a_done = false, b_done = false;
  while (ok) {
    if (!a_done && a_pos == a_len) {
      a_len = read_block(a, a_block.data());
      a_pos = 0;
      if (a_len < 0) {
        ok = false;
        break;
      }
      a_done = a_len == 0;
    }
    if (!b_done && b_pos == b_len) {
      b_len = read_block(b, b_block.data());
      b_pos = 0;
      if (b_len < 0) {
        ok = false;
        break;
      }
      b_done = b_len == 0;
    }
    if (a_done && b_done) break;
    bool take_b = a_done || (!b_done && record_before(b_block[b_pos], a_block[a_pos]));
    out_block[out_len++] = take_b ? b_block[b_pos++] : a_block[a_pos++];
    if (out_len == SORT_BLOCK) {
      ok = write_records(out, out_block.data(), out_len);
      out_len = 0;
    }
  }
  if (ok) ok = write_records(out, out_block.data(), out_len);
  if (!ok) {
    close_run(a);
    close_run(b);
    close_run(out);
    return false;
  }
  s.spent_runs.push_back(a);
  s.spent_runs.push_back(b);
  s.runs.push_back(out);
  return true;
}

// Sorts the batch in the working store and writes it out: records to a new run
// file, names and module names to the end of their files.
bool write_batch(SortRun& s) {
  if (!write_all(s.name_file, s.names.get(), SORT_NAME_BYTES, s.batch_symbols) ||
      !write_all(s.module_file, s.modules.get(), SORT_NAME_BYTES, s.batch_modules))
    return false;
  if (s.batch_symbols == 0) return true;
  // Never more run files than may be open: a merge of unequal runs then
  // costs a little more work but no batch is ever dropped.
  while (s.runs.size() >= s.max_runs)
    if (!merge_last_pair(s)) return false;
  sort_batch(s.records.get(), s.batch_symbols);
  RunFile run;
  if (!new_run(s, run)) return false;
  run.batches = 1;
  s.runs.push_back(run);
  if (!write_records(s.runs.back(), s.records.get(), s.batch_symbols)) return false;
  while (s.runs.size() >= 2 && s.runs[s.runs.size() - 1].batches == s.runs[s.runs.size() - 2].batches)
    if (!merge_last_pair(s)) return false;
  return true;
}

// The run files are held open, so their number stays within what the process
// may open, less a margin for the other files of the program.
size_t run_file_limit() {
  struct rlimit rl {};
  size_t limit = SORT_MAX_RUNS;
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    size_t open_max = static_cast<size_t>(rl.rlim_cur);
    size_t room = open_max > 16 ? open_max - 16 : 2;
    if (room < limit) limit = room < 2 ? 2 : room;
  }
  return limit;
}

// Fetches name records by position: the first SORT_MAX_NAMES from memory, the
// rest from the file. The file is mapped when it can be, so that a fetch is a
// memory read rather than a system call; otherwise each record is read.
struct NameSource {
  FILE* file = nullptr;
  std::unique_ptr<char[]> cache;
  size_t cached = 0;
  void* map = MAP_FAILED;
  size_t map_length = 0;
  ~NameSource() {
    if (map != MAP_FAILED) munmap(map, map_length);
  }
};

bool load_name_source(NameSource& src, FILE* file, char* area) {
  src.file = file;
  src.cache.reset(area);
  if (std::fflush(file) != 0) {
    report("access error");
    return false;
  }
  ssize_t got = pread(fileno(file), area, SORT_AREA_BYTES, 0);
  if (got < 0) {
    report("access error");
    return false;
  }
  src.cached = static_cast<size_t>(got) / SORT_NAME_BYTES;
  struct stat st {};
  if (fstat(fileno(file), &st) == 0 && static_cast<size_t>(st.st_size) > SORT_AREA_BYTES) {
    src.map_length = static_cast<size_t>(st.st_size);
    src.map = mmap(nullptr, src.map_length, PROT_READ, MAP_PRIVATE, fileno(file), 0);
  }
  return true;
}

bool fetch_name(const NameSource& src, uint32_t index, std::string_view& name, char* spare) {
  size_t offset = static_cast<size_t>(index) * SORT_NAME_BYTES;
  if (index < src.cached) {
    name = name_of_record(src.cache.get() + offset);
    return true;
  }
  if (src.map != MAP_FAILED && offset + SORT_NAME_BYTES <= src.map_length) {
    name = name_of_record(static_cast<const char*>(src.map) + offset);
    return true;
  }
  if (pread(fileno(src.file), spare, SORT_NAME_BYTES, static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(SORT_NAME_BYTES)) {
    report("access error");
    return false;
  }
  name = name_of_record(spare);
  return true;
}

void put_hex8(std::string& out, uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) out += digits[(v >> shift) & 0xF];
}

// Writes the symbol file from the single remaining run.
bool write_symbol_file(SortRun& s, FILE* sym) {
  NameSource names, modules;
  // The working store's name areas now serve as the name caches.
  if (!load_name_source(names, s.name_file, s.names.release()) ||
      !load_name_source(modules, s.module_file, s.modules.release()))
    return false;
  if (s.runs.empty()) return true;
  RunFile& run = s.runs[0];
  if (!rewind_run(run)) return false;
  std::vector<SymbolRecord>& block = s.a_block;
  block.resize(SORT_BLOCK);
  std::string out;
  out.reserve(64 * 1024 + 256);
  char spare[SORT_NAME_BYTES];
  int32_t previous_module = -1;
  bool ok = true;
  for (;;) {
    long n = read_block(run, block.data());
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (long i = 0; ok && i < n; ++i) {
      const SymbolRecord& r = block[i];
      if (r.module != previous_module) {
        // Symbols from before the first module line come back to the
        // default module, where the loader would have put them.
        std::string_view module;
        if (r.module >= 0 && !fetch_name(modules, static_cast<uint32_t>(r.module), module, spare)) {
          ok = false;
          break;
        }
        out += "$$";
        out.append(module);
        out += '\n';
        previous_module = r.module;
      }
      std::string_view name;
      if (!fetch_name(names, r.number, name, spare)) {
        ok = false;
        break;
      }
      out += ' ';
      out.append(name);
      out += " $";
      put_hex8(out, r.value);
      out += '\n';
      if (out.size() >= 64 * 1024) {
        ok = write_all(sym, out.data(), 1, out.size());
        out.clear();
      }
    }
    if (!ok) break;
  }
  return ok && write_all(sym, out.data(), 1, out.size());
}

}  // namespace

void sort_batch(SymbolRecord* records, size_t count) {
  for (size_t gap = count / 2; gap > 0; gap /= 2) {
    bool exchanged;
    do {
      exchanged = false;
      for (size_t i = 0; i + gap < count; ++i) {
        if (record_before(records[i + gap], records[i])) {
          SymbolRecord t = records[i];
          records[i] = records[i + gap];
          records[i + gap] = t;
          exchanged = true;
        }
      }
    } while (exchanged);
  }
}

uint16_t sort_symbol_file(const std::string& temp_name, const std::string& sym_name,
                          const std::string& work_dir) {
  SortRun s;
  s.work_dir = work_dir;
  s.max_runs = run_file_limit();
  s.records.reset(new (std::nothrow) SymbolRecord[RECORD_CAPACITY]);
  s.names.reset(new (std::nothrow) char[SORT_AREA_BYTES]);
  s.modules.reset(new (std::nothrow) char[SORT_AREA_BYTES]);
  s.name_buffers.reset(new (std::nothrow) char[2 * NAME_FILE_BUFFER]);
  if (!s.records || !s.names || !s.modules || !s.name_buffers) {
    std::fputs("Not enough memory\n", stderr);
    return 0;
  }
  s.input = std::fopen(temp_name.c_str(), "rb");
  FILE* sym = s.input ? std::fopen(sym_name.c_str(), "wb") : nullptr;
  if (!s.input || !sym) {
    std::fputs("File not found\n", stderr);
    if (s.input) std::fclose(s.input);
    return 0;
  }
  track_file(sym_name);
  open_line_reader(s.reader, s.input);

  bool ok = true;
  s.name_file = new_name_file(s);
  s.module_file = s.name_file ? new_name_file(s) : nullptr;
  if (!s.name_file || !s.module_file) {
    report("not open");
    ok = false;
  } else {
    std::setvbuf(s.name_file, s.name_buffers.get(), _IOFBF, NAME_FILE_BUFFER);
    std::setvbuf(s.module_file, s.name_buffers.get() + NAME_FILE_BUFFER, _IOFBF, NAME_FILE_BUFFER);
  }
  while (ok) {
    read_batch(s);
    if (s.batch_symbols == 0 && s.batch_modules == 0) break;
    ok = write_batch(s);
  }
  if (ok && (s.reader.failed || s.reader.too_long)) {
    report("access error");
    ok = false;
  }
  while (ok && s.runs.size() > 1) ok = merge_last_pair(s);
  if (ok) ok = write_symbol_file(s, sym);

  std::fclose(s.input);
  for (RunFile& run : s.runs)
    if (!close_run(run)) ok = false;
  for (RunFile& run : s.spent_runs)
    if (!close_run(run)) ok = false;
  if (s.name_file) std::fclose(s.name_file);
  if (s.module_file) std::fclose(s.module_file);
  if (!close_file(sym)) ok = false;
  if (!ok) {
    remove_tracked_file(sym_name);
    return 0;
  }
  untrack_file(sym_name);
  return 1;
}
