// The PT_LOAD segments of an ELF program.
#include "objfiles/elf_segments.h"

#include <gelf.h>

#include <cstring>

#include "shell/errors.h"

// Turns program headers into segments to load, then cuts those into data records.
// read_elf_segments needs the open libelf handle and checks each segment it keeps against the
// file's size and the target's address range. elf_segment_record relies on those checks and copies
// from the file's bytes without repeating them.
int16_t read_elf_segments(ElfFile& file, std::vector<ElfSegment>& segments) {
  segments.clear();
  size_t count = 0;
  if (elf_getphdrnum(file.elf, &count) != 0) return elf_fail(file, ELF_PROBLEM_UNREADABLE, elf_errmsg(-1));
  for (size_t i = 0; i < count; ++i) {
    GElf_Phdr phdr;
    if (!gelf_getphdr(file.elf, static_cast<int>(i), &phdr))
      return elf_fail(file, ELF_PROBLEM_UNREADABLE, elf_errmsg(-1));
    if (phdr.p_type != PT_LOAD || phdr.p_filesz == 0) continue;
    const uint64_t size = file.bytes.size();
    if (phdr.p_offset > size || phdr.p_filesz > size - phdr.p_offset)
      return elf_fail(file, ELF_PROBLEM_TRUNCATED);
    // Subtracting avoids a sum that could wrap, and p_filesz is not 0 here. With the limit
    // FFFFFFH, one byte at FFFFFFH fits (0 > 0 is false), but two do not (1 > 0).
    if (phdr.p_paddr > TARGET_ADDRESS_LIMIT || phdr.p_filesz - 1 > TARGET_ADDRESS_LIMIT - phdr.p_paddr) {
      format_error(ERR_ILLEGAL_ADDRESS);
      return elf_fail(file, ELF_PROBLEM_TARGET_ERROR);
    }
    ElfSegment segment;
    segment.address = static_cast<uint32_t>(phdr.p_paddr);
    segment.offset = phdr.p_offset;
    segment.size = static_cast<uint32_t>(phdr.p_filesz);
    segments.push_back(segment);
  }
  if (file.entry > TARGET_ADDRESS_LIMIT) {
    format_error(ERR_ILLEGAL_ADDRESS);
    return elf_fail(file, ELF_PROBLEM_TARGET_ERROR);
  }
  return 1;
}

uint16_t elf_segment_record(const ElfFile& file, const ElfSegment& segment, uint32_t done,
                            ObjectRecord& record) {
  // `done` must not exceed the segment's size, or this wraps.
  const uint32_t left = segment.size - done;
  const uint16_t n = static_cast<uint16_t>(left < RECORD_DATA_MAX ? left : RECORD_DATA_MAX);
  record = ObjectRecord{};
  record.kind = RECORD_DATA;
  record.address = segment.address + done;
  record.count = n;
  std::memcpy(record.data.data(), file.bytes.data() + segment.offset + done, n);
  return n;
}
