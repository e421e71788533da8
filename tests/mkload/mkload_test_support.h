// Helpers shared by the converter tests: scratch directories, running the
// program, and an independent reading of S-records to check what it wrote.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the system's temporary directory, removed with its
// contents at the end of the test.
struct ScratchDir {
  std::string path;
  ScratchDir();
  ~ScratchDir();
  std::string at(const std::string& name) const { return path + "/" + name; }
  std::vector<std::string> entries() const;  // sorted file names
};

std::string read_text(const std::string& path);
void write_text_file(const std::string& path, const std::string& text);
std::vector<std::string> split_lines(const std::string& text);

struct ProgramRun {
  int status = -1;  // exit status, or 128 + signal
  std::string err;  // standard error
  std::string out;  // standard output
};

// Limits applied to the child process before it starts the program.
struct ChildLimits {
  long file_size = -1;   // RLIMIT_FSIZE in bytes (SIGXFSZ ignored), -1 none
  long open_files = -1;  // RLIMIT_NOFILE, -1 none
};

// Runs the mkload program in dir with the given arguments.
ProgramRun run_program(const std::string& dir, const std::vector<std::string>& args, ChildLimits limits = {});

// An S-record line with a correct byte count and checksum.
std::string make_srecord(char type, uint32_t address, const std::vector<uint8_t>& data);
std::vector<uint8_t> byte_run(uint8_t first, size_t count);

// Reads a data record (S1, S2, S3) field by field. False when the line is not a
// well-formed data record with a correct checksum.
bool parse_data_record(std::string_view line, uint32_t& address, std::vector<uint8_t>& data);

// The memory image the data records of a file describe (address -> byte).
std::map<uint32_t, uint8_t> image_of(const std::string& text);
