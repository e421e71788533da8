#include "mkload/converter.h"

#include "mkload/line_input.h"
#include "mkload/srecord_join.h"
#include "mkload/symbol_convert.h"
#include "mkload/symbol_sort.h"
#include "mkload/temp_files.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <string_view>

namespace {

constexpr size_t OUTPUT_CHUNK = 64 * 1024;

const char USAGE_TEXT[] = "usage:\n mkload [-s] src [dst]\n";

void usage() { std::fputs(USAGE_TEXT, stderr); }

// --help: the usage and what the program does, on the standard output.
void help() {
  std::fputs(USAGE_TEXT, stdout);
  std::fputs(
      "Joins the S-records of src into records of up to 240 data bytes and cleans\n"
      "its symbol lines; writes dst, or rewrites src in place when dst is missing.\n"
      "  -s      move the symbol lines into a symbol file sorted by value: dst (or\n"
      "          src) with its extension replaced by .sym\n"
      "  --help  this text\n"
      "Exit status: 0 converted, 1 command line or file error, 2 the symbol sort\n"
      "failed (the input keeps its symbol lines).\n",
      stdout);
}

void cannot_open(const std::string& name) { std::fprintf(stderr, "cannot open file : %s\n", name.c_str()); }

void access_error() { std::fputs("File access error\n", stderr); }

// The same file under two names: the same text, or the same inode.
bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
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

// True when every line of `text` fits the loader's line length.
bool lines_fit(const std::string& text) {
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    if (end - start > LINE_LIMIT) return false;
    start = end + 1;
  }
  return text.size() - start <= LINE_LIMIT;
}

// Handles one input line: S-records are joined, Intel hex records copied and
// symbol lines converted into the object output or, in symbol mode, into the
// collected symbol lines. False when the converted line would be longer
// than the loader reads (a single pair as long as a whole line).
bool convert_line(std::string& line, PendingRecord& pending, bool symbol_mode, std::string& converted,
                  std::string& out_text, std::string& sym_text) {
  if (line.empty()) return true;
  if (is_srecord_line(line)) {
    join_srecord(pending, line, out_text);
    return true;
  }
  if (line[0] == ':') {
    // An Intel hex record is no symbol line: it goes through as it is, so
    // that no record of the input is lost.
    out_text += line;
    out_text += '\n';
    return true;
  }
  if (convert_symbol_line(line, converted)) {
    if (!lines_fit(converted)) return false;
    std::string& dest = symbol_mode ? sym_text : out_text;
    dest += converted;
    dest += '\n';
  }
  return true;
}

void line_too_long(const std::string& name, uint64_t number) {
  std::fprintf(stderr, "line too long : %s, line %llu\n", name.c_str(),
               static_cast<unsigned long long>(number));
}

// Ends a failed run: every temporary file and every incomplete output goes.
int fail(FILE* in, FILE* out, FILE* sym) {
  for (FILE* f : {in, out, sym})
    if (f) std::fclose(f);
  remove_all_tracked_files();
  return EXIT_FAILED;
}

}  // namespace

std::string symbol_file_name(const std::string& object_name) {
  size_t base = object_name.find_last_of("/\\");
  base = base == std::string::npos ? 0 : base + 1;
  size_t dot = object_name.find_last_of('.');
  if (dot == std::string::npos || dot < base) return object_name + ".sym";
  return object_name.substr(0, dot) + ".sym";
}

namespace {

// The command line, read.
struct Arguments {
  bool symbol_mode = false;
  std::string src;
  std::string dst;
  int names = 0;  // file names given: 1 (src) or 2 (src dst)
};

// The files of one run. The FILE pointers are open while the conversion runs.
struct ConversionFiles {
  bool in_place = false;    // the output replaces src
  std::string sym_name;     // the sorted symbol file (symbol mode)
  struct stat src_stat {};  // of the input
  FILE* in = nullptr;
  // The object output: a new file beside dst (or src) that replaces it at
  // the end, or dst itself when that is a device or a pipe.
  FileReplacement output;
  FILE* out = nullptr;
  FILE* sym = nullptr;
  std::string sym_temp;  // the collected symbol lines (symbol mode)
};

// Reads the options and file names. Returns -1 to go on, or the exit status
// to end with (after --help or a command-line error, reported).
int read_arguments(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--help") {
      help();
      return EXIT_CONVERTED;
    }
  }
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (!word.empty() && word[0] == '-') {
      if (word.size() >= 2 && (word[1] == 's' || word[1] == 'S')) {
        args.symbol_mode = true;
        continue;
      }
      std::fputs("option error\n", stderr);
      return EXIT_FAILED;
    }
    if (args.names == 0)
      args.src = word;
    else if (args.names == 1)
      args.dst = word;
    else {
      usage();
      return EXIT_FAILED;
    }
    ++args.names;
  }
  if (args.names == 0) {
    usage();
    return EXIT_FAILED;
  }
  return -1;
}

// Opens the input and checks that no output would overwrite what must stay.
bool open_input(const Arguments& args, ConversionFiles& files) {
  // Writing the output over the input goes through a temporary file that
  // replaces the input only when everything else has succeeded.
  files.in_place = args.names == 1 || same_file(args.src, args.dst);
  const std::string& object_name = files.in_place ? args.src : args.dst;
  if (args.symbol_mode) files.sym_name = symbol_file_name(object_name);

  files.in = std::fopen(args.src.c_str(), "rb");
  if (!files.in || fstat(fileno(files.in), &files.src_stat) != 0 || S_ISDIR(files.src_stat.st_mode) ||
      (files.in_place && !S_ISREG(files.src_stat.st_mode))) {
    cannot_open(args.src);
    return false;
  }
  // The symbol file must not overwrite the input or the object output.
  if (args.symbol_mode &&
      (same_file(files.sym_name, args.src) || (!files.in_place && same_file(files.sym_name, args.dst)))) {
    cannot_open(files.sym_name);
    return false;
  }
  return true;
}

// Opens the object output and, in symbol mode, the file that collects the
// symbol lines. Writing over the input, or over an existing dst, goes
// through a new file that replaces it only when everything has succeeded.
bool open_outputs(const Arguments& args, ConversionFiles& files) {
  const std::string& object_name = files.in_place ? args.src : args.dst;
  files.out = open_replacement(object_name.c_str(), "wb", files.output);
  if (!files.out) {
    cannot_open(files.in_place ? "tempfile.tmp" : args.dst);
    return false;
  }
  // The new file goes if the run is cut short; a device or pipe named as
  // output is written directly and left alone.
  if (!files.output.temporary.empty()) track_file(files.output.temporary);
  if (args.symbol_mode) {
    files.sym = open_temp(".", ".sym", files.sym_temp);
    if (!files.sym) {
      cannot_open("tempfile.sym");
      return false;
    }
  }
  return true;
}

// The conversion pass: every input line joined, copied or converted into
// the object output and the collected symbol lines. False, with the message
// shown, after a read or write error or at a line longer than any the
// loader reads.
bool convert_input(ConversionFiles& files, const std::string& src, bool symbol_mode) {
  LineReader reader;
  open_line_reader(reader, files.in);
  PendingRecord pending;
  std::string line, converted, out_text, sym_text;
  out_text.reserve(OUTPUT_CHUNK + 1024);
  bool written = true;
  while (written && read_line(reader, line)) {
    if (!convert_line(line, pending, symbol_mode, converted, out_text, sym_text)) {
      line_too_long(src, reader.number);
      return false;
    }
    if (sym_text.size() >= OUTPUT_CHUNK) written = write_text(files.sym, sym_text);
    if (written && out_text.size() >= OUTPUT_CHUNK) written = write_text(files.out, out_text);
  }
  if (reader.too_long) {
    line_too_long(src, reader.number);
    return false;
  }
  flush_pending(pending, out_text);
  if (written) written = write_text(files.out, out_text) && (!files.sym || write_text(files.sym, sym_text));
  if (!written || reader.failed) {
    access_error();
    return false;
  }
  return true;
}

// Closes the three files; false when an output did not close cleanly.
bool close_files(ConversionFiles& files) {
  std::fclose(files.in);
  files.in = nullptr;
  const int out_closed = std::fclose(files.out);
  files.out = nullptr;
  files.output.file = nullptr;
  const int sym_closed = files.sym ? std::fclose(files.sym) : 0;
  files.sym = nullptr;
  return out_closed == 0 && sym_closed == 0;
}

// Puts the finished object output in place. An in-place output replaces the
// input only when the symbols are safe in the symbol file; a named
// destination is complete either way.
int finish_outputs(ConversionFiles& files, bool symbols_failed) {
  const std::string temporary = files.output.temporary;
  if (files.in_place && symbols_failed) {
    // The symbols exist only in the input: keep it as it is.
    discard_replacement(files.output);
    untrack_file(temporary);
    return EXIT_SYMBOLS_FAILED;
  }
  if (!commit_replacement(files.output)) {
    access_error();
    return fail(nullptr, nullptr, nullptr);
  }
  untrack_file(temporary);
  return symbols_failed ? EXIT_SYMBOLS_FAILED : EXIT_CONVERTED;
}

}  // namespace

int run_mkload(int argc, char** argv) {
  Arguments args;
  const int status = read_arguments(argc, argv, args);
  if (status >= 0) return status;

  install_cleanup_on_signals();
  ConversionFiles files;
  if (!open_input(args, files) || !open_outputs(args, files)) return fail(files.in, files.out, files.sym);
  if (!convert_input(files, args.src, args.symbol_mode)) return fail(files.in, files.out, files.sym);
  if (!close_files(files)) {
    access_error();
    return fail(nullptr, nullptr, nullptr);
  }

  bool symbols_failed = false;
  if (args.symbol_mode) {
    symbols_failed = !sort_symbol_file(files.sym_temp, files.sym_name, ".");
    remove_tracked_file(files.sym_temp);
  }
  return finish_outputs(files, symbols_failed);
}
