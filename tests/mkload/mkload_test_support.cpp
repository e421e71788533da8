/*
 * Runs the converter as a child process in a scratch directory and gives the tests what they need
 * to judge it: files written and read whole, sorted listings, and S-records built and parsed. The
 * builder and the parser apply the same count and checksum rules independently of the converter. A
 * test fills a ScratchDir, passes its path to run_program, then compares status, messages and
 * files; the directory goes away with the object.
 */
#include "tests/mkload/mkload_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mkload-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a NUL.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path = buf.data();
}

ScratchDir::~ScratchDir() {
  std::string cmd = "rm -rf '" + path + "'";
  if (std::system(cmd.c_str()) != 0) {
    // Nothing more can be done from a destructor.
  }
}

std::vector<std::string> ScratchDir::entries() const {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  // readdir gives no fixed order; sorting lets tests compare with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened reads as empty text.
std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_text_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // Text after the last line feed still counts as a line, but a final line feed adds no empty
    // one: "a\n\nb" gives "a", "" and "b".
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

namespace {

std::string drain(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

}  // namespace

ProgramRun run_program(const std::string& dir, const std::vector<std::string>& args, ChildLimits limits) {
  // Standard error and output go to files so that a large amount of either
  // cannot block the child.
  std::string err_path = dir + "/../" + "mkload-stderr-" + std::to_string(getpid());
  // Both files lie beside the scratch directory, so entries() does not list them. The process id
  // keeps test processes running at the same time apart.
  std::string out_path = dir + "/../" + "mkload-stdout-" + std::to_string(getpid());
  pid_t pid = fork();
  if (pid == 0) {
    int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be written twice.
    if (e < 0 || o < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(e, 2);
    dup2(o, 1);
    close(e);
    close(o);
    // A negative limit leaves the inherited one in force.
    if (limits.file_size >= 0) {
      // By default this signal kills the process at the limit. Ignored, which lasts across execv,
      // it makes the write fail with EFBIG, so the program can report the error.
      signal(SIGXFSZ, SIG_IGN);
      rlimit rl{static_cast<rlim_t>(limits.file_size), static_cast<rlim_t>(limits.file_size)};
      setrlimit(RLIMIT_FSIZE, &rl);
    }
    if (limits.open_files >= 0) {
      rlimit rl{static_cast<rlim_t>(limits.open_files), static_cast<rlim_t>(limits.open_files)};
      setrlimit(RLIMIT_NOFILE, &rl);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(MKLOAD_PROGRAM));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(MKLOAD_PROGRAM, argv.data());
    _exit(127);
  }
  ProgramRun run;
  int st = 0;
  waitpid(pid, &st, 0);
  // A child ended by a signal gives 128 plus its number, as in a shell, so a crash cannot pass for
  // a small exit status.
  run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  int e = open(err_path.c_str(), O_RDONLY);
  int o = open(out_path.c_str(), O_RDONLY);
  if (e >= 0) {
    run.err = drain(e);
    close(e);
  }
  if (o >= 0) {
    run.out = drain(o);
    close(o);
  }
  unlink(err_path.c_str());
  unlink(out_path.c_str());
  return run;
}

std::string make_srecord(char type, uint32_t address, const std::vector<uint8_t>& data) {
  // S2 and S8 have three address bytes, S3 and S7 four, the other types two.
  int addr_bytes = type == '2' || type == '8' ? 3 : type == '3' || type == '7' ? 4 : 2;
  unsigned count = static_cast<unsigned>(data.size()) + static_cast<unsigned>(addr_bytes) + 1;
  unsigned sum = count;
  char buf[16];
  std::string line = "S";
  line += type;
  std::snprintf(buf, sizeof buf, "%02X", count);
  line += buf;
  for (int i = addr_bytes - 1; i >= 0; --i) {
    unsigned b = (address >> (8 * i)) & 0xFF;
    sum += b;
    std::snprintf(buf, sizeof buf, "%02X", b);
    line += buf;
  }
  for (uint8_t b : data) {
    sum += b;
    std::snprintf(buf, sizeof buf, "%02X", b);
    line += buf;
  }
  // The checksum is the complement of the low byte of the sum. For type 9 at 1000: 03 + 10 + 00 =
  // 13, which gives EC.
  std::snprintf(buf, sizeof buf, "%02X", ~sum & 0xFF);
  line += buf;
  return line;
}

std::vector<uint8_t> byte_run(uint8_t first, size_t count) {
  std::vector<uint8_t> v(count);
  // Values wrap after 255: 12 bytes from 247 end with 0, 1, 2.
  for (size_t i = 0; i < count; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}

namespace {

bool hex_byte(std::string_view s, size_t pos, unsigned& v) {
  if (pos + 2 > s.size()) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // written files carry upper-case digits only
  };
  int hi = digit(s[pos]), lo = digit(s[pos + 1]);
  if (hi < 0 || lo < 0) return false;
  v = static_cast<unsigned>(hi * 16 + lo);
  return true;
}

}  // namespace

bool parse_data_record(std::string_view line, uint32_t& address, std::vector<uint8_t>& data) {
  if (line.size() < 4 || line[0] != 'S' || line[1] < '1' || line[1] > '3') return false;
  size_t addr_bytes = static_cast<size_t>(line[1] - '1') + 2;
  unsigned count = 0;
  // The count must match the line length exactly and cover address and checksum; otherwise the
  // subtraction for n below would wrap around.
  if (!hex_byte(line, 2, count) || line.size() != 4 + 2 * static_cast<size_t>(count) ||
      count < addr_bytes + 1)
    return false;
  unsigned sum = count;
  address = 0;
  for (size_t i = 0; i < addr_bytes; ++i) {
    unsigned b;
    if (!hex_byte(line, 4 + 2 * i, b)) return false;
    sum += b;
    address = (address << 8) | b;
  }
  data.clear();
  size_t n = count - addr_bytes - 1;
  for (size_t i = 0; i < n; ++i) {
    unsigned b;
    if (!hex_byte(line, 4 + 2 * addr_bytes + 2 * i, b)) return false;
    sum += b;
    data.push_back(static_cast<uint8_t>(b));
  }
  unsigned cs;
  // On a wrong checksum, address and data are already filled in, so callers must look at the
  // result first.
  return hex_byte(line, line.size() - 2, cs) && cs == (~sum & 0xFF);
}

// Lines that are no valid data record are skipped, and a later record overwrites an earlier one at
// the same address. Two files that split the same bytes differently give equal images.
std::map<uint32_t, uint8_t> image_of(const std::string& text) {
  std::map<uint32_t, uint8_t> image;
  for (const std::string& line : split_lines(text)) {
    uint32_t address;
    std::vector<uint8_t> data;
    if (parse_data_record(line, address, data))
      for (size_t i = 0; i < data.size(); ++i) image[address + static_cast<uint32_t>(i)] = data[i];
  }
  return image;
}
