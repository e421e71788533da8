#include "mkload/converter.h"

#include "mkload/line_input.h"
#include "mkload/srecord_join.h"
#include "mkload/symbol_convert.h"
#include "mkload/symbol_sort.h"
#include "mkload/temp_files.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr size_t kOutputChunk = 64 * 1024;

void usage() { std::fputs("usage:\n mkload [-s] src [dst]\n", stderr); }

void cannot_open(const std::string& name) { std::fprintf(stderr, "cannot open file : %s\n", name.c_str()); }

void access_error() { std::fputs("File access error\n", stderr); }

// The same file under two names: the same text, or the same inode.
bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Where an in-place rewrite must land: the file a symbolic link points to, so
// that the link stays a link.
std::string resolved_path(const std::string& name) {
  char* real = realpath(name.c_str(), nullptr);
  if (!real) return name;
  std::string result(real);
  std::free(real);
  return result;
}

bool write_text(FILE* f, std::string& text) {
  if (text.empty()) return true;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  text.clear();
  return ok;
}

// Opens one of the converter's own temporary files and tracks it.
FILE* open_temp(const std::string& dir, const char* suffix, std::string& name) {
  int fd = create_unique_file(dir, "tempfile", suffix, name);
  if (fd < 0) return nullptr;
  if (!track_file(name)) {
    close(fd);
    unlink(name.c_str());
    return nullptr;
  }
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    remove_tracked_file(name);
  }
  return f;
}

// Handles one input line: S-records are joined, Intel hex records copied and
// symbol lines converted into the object output or, in symbol mode, into the
// collected symbol lines.
void convert_line(std::string& line, PendingRecord& pending, bool symbol_mode, std::string& converted,
                  std::string& out_text, std::string& sym_text) {
  if (line.empty()) return;
  if (is_srecord_line(line)) {
    join_srecord(pending, line, out_text);
    return;
  }
  if (line[0] == ':') {
    // An Intel hex record is no symbol line: it goes through as it is, so
    // that no record of the input is lost.
    out_text += line;
    out_text += '\n';
    return;
  }
  if (line.size() > MAX_INPUT_LINE) line.resize(MAX_INPUT_LINE);
  if (convert_symbol_line(line, converted)) {
    std::string& dest = symbol_mode ? sym_text : out_text;
    dest += converted;
    dest += '\n';
  }
}

// Ends a failed run: every temporary file and every incomplete output goes.
int fail(FILE* in, FILE* out, FILE* sym) {
  for (FILE* f : {in, out, sym})
    if (f) std::fclose(f);
  remove_all_tracked_files();
  return kExitFailed;
}

}  // namespace

std::string symbol_file_name(const std::string& object_name) {
  size_t base = object_name.find_last_of("/\\");
  base = base == std::string::npos ? 0 : base + 1;
  size_t dot = object_name.find_last_of('.');
  if (dot == std::string::npos || dot < base) return object_name + ".sym";
  return object_name.substr(0, dot) + ".sym";
}

int run_mkload(int argc, char** argv) {
  bool symbol_mode = false;
  std::string src, dst;
  int names = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (!word.empty() && word[0] == '-') {
      if (word.size() >= 2 && (word[1] == 's' || word[1] == 'S')) {
        symbol_mode = true;
        continue;
      }
      std::fputs("option error\n", stderr);
      return kExitFailed;
    }
    if (names == 0)
      src = word;
    else if (names == 1)
      dst = word;
    else {
      usage();
      return kExitFailed;
    }
    ++names;
  }
  if (names == 0) {
    usage();
    return kExitFailed;
  }

  install_cleanup_on_signals();
  // Writing the output over the input goes through a temporary file that
  // replaces the input only when everything else has succeeded.
  bool in_place = names == 1 || same_file(src, dst);
  std::string object_name = in_place ? src : dst;
  std::string sym_name = symbol_mode ? symbol_file_name(object_name) : std::string();

  FILE* in = std::fopen(src.c_str(), "rb");
  struct stat src_stat {};
  if (!in || fstat(fileno(in), &src_stat) != 0 || S_ISDIR(src_stat.st_mode) ||
      (in_place && !S_ISREG(src_stat.st_mode))) {
    cannot_open(src);
    return fail(in, nullptr, nullptr);
  }
  // The symbol file must not overwrite the input or the object output.
  if (symbol_mode && (same_file(sym_name, src) || (!in_place && same_file(sym_name, dst)))) {
    cannot_open(sym_name);
    return fail(in, nullptr, nullptr);
  }

  FILE* out = nullptr;
  std::string out_name;
  std::string target;
  if (in_place) {
    target = resolved_path(src);
    out = open_temp(directory_of(target), ".tmp", out_name);
    if (!out) {
      cannot_open("tempfile.tmp");
      return fail(in, nullptr, nullptr);
    }
  } else {
    out = std::fopen(dst.c_str(), "wb");
    if (!out) {
      cannot_open(dst);
      return fail(in, nullptr, nullptr);
    }
    out_name = dst;
    struct stat dst_stat {};
    // An unfinished output file is removed on failure; a device or pipe
    // named as output is left alone.
    if (fstat(fileno(out), &dst_stat) == 0 && S_ISREG(dst_stat.st_mode)) track_file(dst);
  }
  FILE* sym = nullptr;
  std::string sym_temp;
  if (symbol_mode) {
    sym = open_temp(".", ".sym", sym_temp);
    if (!sym) {
      cannot_open("tempfile.sym");
      return fail(in, out, nullptr);
    }
  }

  LineReader reader;
  open_line_reader(reader, in);
  reader.limit = kMaxRecordLine;
  PendingRecord pending;
  std::string line, converted, out_text, sym_text;
  out_text.reserve(kOutputChunk + 1024);
  bool written = true;
  while (written && read_line(reader, line)) {
    convert_line(line, pending, symbol_mode, converted, out_text, sym_text);
    if (sym_text.size() >= kOutputChunk) written = write_text(sym, sym_text);
    if (written && out_text.size() >= kOutputChunk) written = write_text(out, out_text);
  }
  flush_pending(pending, out_text);
  if (written) written = write_text(out, out_text) && (!sym || write_text(sym, sym_text));
  if (!written || reader.failed) {
    access_error();
    return fail(in, out, sym);
  }
  std::fclose(in);
  in = nullptr;
  int out_closed = std::fclose(out);
  out = nullptr;
  int sym_closed = sym ? std::fclose(sym) : 0;
  sym = nullptr;
  if (out_closed != 0 || sym_closed != 0) {
    access_error();
    return fail(nullptr, nullptr, nullptr);
  }

  bool symbols_failed = false;
  if (symbol_mode) {
    symbols_failed = !sort_symbol_file(sym_temp, sym_name, ".");
    remove_tracked_file(sym_temp);
  }

  if (in_place) {
    if (symbols_failed) {
      // The symbols exist only in the input: keep it as it is.
      remove_tracked_file(out_name);
      return kExitSymbolsFailed;
    }
    chmod(out_name.c_str(), src_stat.st_mode & 07777);
    if (std::rename(out_name.c_str(), target.c_str()) != 0) {
      access_error();
      return fail(nullptr, nullptr, nullptr);
    }
    untrack_file(out_name);
  } else {
    untrack_file(dst);
  }
  return symbols_failed ? kExitSymbolsFailed : kExitConverted;
}
