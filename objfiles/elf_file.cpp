// Reading an ELF program file and checking that it is one LOAD can place.
#include "objfiles/elf_file.h"

#include <gelf.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "shell/errors.h"

namespace {

// Takes a host file to open libelf and libdw handles in steps that must run in order:
// read_elf_bytes fills the buffer, open_elf_program checks the raw header before it gives that
// buffer to libelf, and open_elf_debug_info sets libdw on top of the libelf handle. The steps
// share one ElfFile, whose bytes must not be resized or freed while the handles are open. A
// failing step goes through elf_fail, which records the problem and returns the 0 that callers
// pass on; elf_problem_text words it later.
const uint8_t ELF_MAGIC[] = {0x7F, 'E', 'L', 'F'};
constexpr size_t READ_BLOCK = 65536;

// libelf wants elf_version called before its other functions. The function-local static does that
// once, on the first call, however many files are opened.
void start_libelf() {
  static const bool started = elf_version(EV_CURRENT) != EV_NONE;
  (void)started;
}

// The ELF header, turned from the file's byte order into the host's by libelf.
bool read_header(const ElfFile& file, Elf32_Ehdr& header) {
  // Both descriptors point at existing storage, so libelf writes straight into `header`. d_buf is
  // not const, hence the cast, but the source is only read. The caller must already know that the
  // buffer holds a whole Elf32_Ehdr.
  Elf_Data from{};
  from.d_buf = const_cast<uint8_t*>(file.bytes.data());
  from.d_size = sizeof(Elf32_Ehdr);
  from.d_type = ELF_T_EHDR;
  from.d_version = EV_CURRENT;
  Elf_Data to{};
  to.d_buf = &header;
  to.d_size = sizeof header;
  to.d_type = ELF_T_EHDR;
  to.d_version = EV_CURRENT;
  return elf32_xlatetom(&to, &from, ELFDATA2MSB) != nullptr;
}

// Whether `count` entries of `size` bytes from `offset` fit in the file.
bool table_fits(const ElfFile& file, uint64_t offset, uint64_t count, uint64_t size) {
  // Testing the offset first keeps the subtraction from wrapping. In a file of 100 bytes, offset
  // 90 leaves 10, so 3 entries of 4 bytes do not fit, and offset 101 fails before anything is
  // subtracted.
  return offset <= file.bytes.size() && count * size <= file.bytes.size() - offset;
}

// The program and section header tables, as the header places them.
bool header_tables_fit(const ElfFile& file, const Elf32_Ehdr& h) {
  // PN_XNUM is a marker that the real count is held in section 0, not a count to multiply by, so
  // the table is not measured here in that case.
  const uint64_t programs = h.e_phnum == PN_XNUM ? 0 : h.e_phnum;
  if (programs != 0 && !table_fits(file, h.e_phoff, programs, h.e_phentsize)) return false;
  // With more sections than the header can count, section 0 holds the count.
  const uint64_t sections = h.e_shnum == 0 && h.e_shoff != 0 ? 1 : h.e_shnum;
  return sections == 0 || table_fits(file, h.e_shoff, sections, h.e_shentsize);
}

int16_t check_sections(ElfFile& file) {
  size_t count = 0;
  if (elf_getshdrnum(file.elf, &count) != 0) return elf_fail(file, ELF_PROBLEM_UNREADABLE, elf_errmsg(-1));
  for (Elf_Scn* scn = elf_nextscn(file.elf, nullptr); scn; scn = elf_nextscn(file.elf, scn)) {
    GElf_Shdr shdr;
    if (!gelf_getshdr(scn, &shdr)) return elf_fail(file, ELF_PROBLEM_UNREADABLE, elf_errmsg(-1));
    // A SHT_NOBITS section such as .bss has a size but no bytes in the file, so its extent may
    // pass the end of a complete file.
    if (shdr.sh_type == SHT_NOBITS || shdr.sh_type == SHT_NULL) continue;
    if (!table_fits(file, shdr.sh_offset, 1, shdr.sh_size)) return elf_fail(file, ELF_PROBLEM_TRUNCATED);
  }
  return 1;
}

bool has_debug_info(Elf* elf) {
  size_t names = 0;
  if (elf_getshdrstrndx(elf, &names) != 0) return false;
  for (Elf_Scn* scn = elf_nextscn(elf, nullptr); scn; scn = elf_nextscn(elf, scn)) {
    GElf_Shdr shdr;
    if (!gelf_getshdr(scn, &shdr)) continue;
    const char* name = elf_strptr(elf, names, shdr.sh_name);
    // .zdebug_info is the older GNU name for a compressed .debug_info.
    if (name && (std::strcmp(name, ".debug_info") == 0 || std::strcmp(name, ".zdebug_info") == 0))
      return true;
  }
  return false;
}

}  // namespace

ElfFile::~ElfFile() {
  // The libdw handle was begun on the libelf one and uses it, so it ends first. `bytes` is
  // destroyed after this body, so both still have their data here.
  if (dwarf) dwarf_end(dwarf);
  if (elf) elf_end(elf);
}

bool is_elf_magic(const uint8_t* data, size_t size) {
  return size >= sizeof ELF_MAGIC && std::memcmp(data, ELF_MAGIC, sizeof ELF_MAGIC) == 0;
}

int16_t elf_fail(ElfFile& file, ElfProblem problem, const char* detail) {
  file.problem = problem;
  file.detail = detail ? detail : "";
  return 0;
}

int16_t read_elf_bytes(const char* name, ElfFile& file) {
  FILE* f = open_host_file(name, "rb");
  if (!f) {
    format_error(ERR_FILE_OPEN);
    return elf_fail(file, ELF_PROBLEM_TARGET_ERROR);
  }
  file.bytes.clear();
  // The file's size, where it has one, saves growing the buffer as it fills.
  if (std::fseek(f, 0, SEEK_END) == 0) {
    // The size is only a hint: a stream that cannot seek, or one that reports no size, still loads
    // through the loop below.
    const long size = std::ftell(f);
    if (size > 0 && static_cast<unsigned long>(size) <= ELF_FILE_MAX)
      file.bytes.reserve(static_cast<size_t>(size));
    std::rewind(f);
  }
  std::array<uint8_t, READ_BLOCK> block;
  bool too_large = false;
  for (;;) {
    const size_t n = std::fread(block.data(), 1, block.size(), f);
    if (n == 0) break;
    // The limit is applied to the bytes really read, and before they are added, so it holds even
    // when the size hint was missing or wrong.
    if (file.bytes.size() + n > ELF_FILE_MAX) {
      too_large = true;
      break;
    }
    file.bytes.insert(file.bytes.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(n));
  }
  // The error flag belongs to the stream and has to be taken before fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (too_large) return elf_fail(file, ELF_PROBLEM_TOO_LARGE);
  if (failed) {
    format_error(ERR_FILE_READ);
    return elf_fail(file, ELF_PROBLEM_TARGET_ERROR);
  }
  return 1;
}

int16_t open_elf_program(ElfFile& file) {
  start_libelf();
  if (file.bytes.size() < EI_NIDENT) return elf_fail(file, ELF_PROBLEM_TRUNCATED);
  // Class and byte order are single bytes that read the same in any ELF file. They are tested
  // before the header is translated, because that translation assumes a 32-bit big-endian layout.
  if (file.bytes[EI_CLASS] != ELFCLASS32 || file.bytes[EI_DATA] != ELFDATA2MSB)
    return elf_fail(file, ELF_PROBLEM_NOT_68000);
  Elf32_Ehdr header;
  if (file.bytes.size() < sizeof header) return elf_fail(file, ELF_PROBLEM_TRUNCATED);
  if (!read_header(file, header)) return elf_fail(file, ELF_PROBLEM_UNREADABLE, elf_errmsg(-1));
  if (header.e_machine != EM_68K) return elf_fail(file, ELF_PROBLEM_NOT_68000);
  if (header.e_type != ET_EXEC) return elf_fail(file, ELF_PROBLEM_NOT_EXECUTABLE);
  if (!header_tables_fit(file, header)) return elf_fail(file, ELF_PROBLEM_TRUNCATED);
  file.elf = elf_memory(reinterpret_cast<char*>(file.bytes.data()), file.bytes.size());
  if (!file.elf || elf_kind(file.elf) != ELF_K_ELF)
    return elf_fail(file, ELF_PROBLEM_UNREADABLE, elf_errmsg(-1));
  file.entry = header.e_entry;
  return check_sections(file);
}

int16_t open_elf_debug_info(ElfFile& file) {
  if (!has_debug_info(file.elf)) return 1;
  file.dwarf = dwarf_begin_elf(file.elf, DWARF_C_READ, nullptr);
  if (!file.dwarf) return elf_fail(file, ELF_PROBLEM_DEBUG_INFO, dwarf_errmsg(-1));
  return 1;
}

std::string elf_problem_text(const ElfFile& file) {
  switch (file.problem) {
    case ELF_PROBLEM_TRUNCATED: return "is truncated.";
    case ELF_PROBLEM_NOT_68000: return "is not a 68000 program.";
    case ELF_PROBLEM_NOT_EXECUTABLE: return "is not a linked program (an object file or a shared library).";
    case ELF_PROBLEM_UNREADABLE: return "cannot be read: " + file.detail + ".";
    case ELF_PROBLEM_DEBUG_INFO:
      return "has debug information that cannot be read: " + file.detail +
             " (LOAD /CODE loads its code alone).";
    case ELF_PROBLEM_TOO_LARGE: return "is larger than 256 MB.";
    // ELF_PROBLEM_TARGET_ERROR also ends here, since its real message is the formatted target
    // error.
    default: return "cannot be loaded.";
  }
}
