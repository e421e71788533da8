// LOAD of ELF programs on the simulated board: the same memory, start
// address and symbols as the program's S-records and symbol file give, the
// parts /CODE and /SYMBOLS, the symbol update rules, and files LOAD refuses.
// The fixtures are the examples and tests/transcripts/fixtures/objfiles/elf
// (its build.sh made the .srec and .sym files with objcopy, nm2sym.sh and
// mkload from the same ELF files).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "asm68k/asm_commands.h"
#include "objfiles/objfile_commands.h"
#include "platform/keyboard.h"
#include "platform/port_backend.h"
#include "platform/terminal.h"
#include "shell/console.h"
#include "shell/errors.h"
#include "shell/startup.h"
#include "shell/tokenizer.h"
#include "symbols/symbols.h"
#include "target/memory_map.h"
#include "target/run_engine.h"
#include "target/startup.h"
#include "target/target_access.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string EXAMPLES = std::string(KEV_SOURCE_DIR) + "/examples/";
const std::string FIXTURES = std::string(KEV_SOURCE_DIR) + "/tests/transcripts/fixtures/objfiles/elf/";

// Gives each test a freshly started board, a cleared shell and symbol table, and a directory of
// its own for written files. The commands run in this process and their output goes to `screen`,
// which run() hands over and empties command by command, so tests can compare the exact text.
class ElfLoadTest : public ::testing::Test {
 protected:
  std::string screen;
  std::string dir;

  void SetUp() override {
    PortBackendConfig config;
    std::string message;
    ASSERT_TRUE(start_port_backend(config, message)) << message;
    ASSERT_EQ(initialise_board_and_units(), 1);
    reset_shell_state();
    console_reset();
    clear_symbol_table();
    force_setting = false;
    terminal_capture_output(&screen);
    // mkdtemp writes the name over the six X characters, so it needs a writable array.
    char templ[] = "/tmp/kevelfXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
  }
  void TearDown() override {
    // The terminal holds the address of `screen`, which is gone once the fixture is destroyed, so
    // the capture ends first.
    terminal_capture_output(nullptr);
    clear_symbol_table();
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Runs a command line; returns what it showed, `result` gets its status.
  std::string run(int16_t (*handler)(int16_t, char**), const std::string& line, int16_t* result = nullptr) {
    CommandWords words;
    split_command_words(line.c_str(), words);
    const int16_t status = handler(words.count, words.words.data());
    if (result) *result = status;
    // Buffered output has to reach `screen` before it is taken, or it would turn up in the text of
    // the next command.
    flush_output(1);
    std::string shown;
    shown.swap(screen);
    return shown;
  }
  // LOAD [qualifiers] "path"; checks the status.
  std::string load(const std::string& path, const std::string& qualifiers = "", int16_t want = 1) {
    // The qualifiers stand directly before the quoted path, so callers pass them with a trailing
    // blank, such as "/CODE ".
    int16_t ok = -1;
    const std::string shown = run(load_command, "LOAD " + qualifiers + "\"" + path + "\"", &ok);
    EXPECT_EQ(ok, want) << path << "\n" << shown;
    return shown;
  }
  std::string verify(const std::string& path) { return run(verify_command, "VERIFY \"" + path + "\""); }

  Bytes memory(uint32_t address, uint32_t count) {
    Bytes bytes(count);
    EXPECT_EQ(read_memory(SPACE_SP, address, count, 1, bytes.data(), false), count);
    return bytes;
  }
  // ASSERT in a helper returns from the helper only; after a failed fill the test is marked failed
  // but goes on.
  void fill(uint32_t address, uint32_t count, uint8_t value) {
    const Bytes bytes(count, value);
    ASSERT_EQ(write_memory(SPACE_SP, address, count, 1, bytes.data(), true, false), count);
  }
  uint32_t pc() {
    uint32_t value = 0;
    EXPECT_TRUE(read_register(REG_PC, value));
    return value;
  }
  // Every entry in address order: number, full name, address.
  static std::string table() {
    // next_symbol takes no entry, so the position of the walk is kept in the symbol code, and a
    // second walk inside this one would disturb it. The numbers are part of the text, so two equal
    // tables also agree in the numbering.
    std::string out;
    for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) {
      char line[96];
      std::snprintf(line, sizeof line, "&%u %s %08X\n", e->number, symbol_full_name(e), e->start_address);
      out += line;
    }
    return out;
  }
  static uint32_t value_of(const char* name) {
    SymbolEntry* e = find_symbol(name);
    EXPECT_NE(e, nullptr) << name;
    return e ? e->start_address : 0;
  }
  std::string write_copy(const std::string& name, const std::string& bytes) const {
    const std::string path = dir + "/" + name;
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // LOAD opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// VERIFY prints this heading and then the bytes that differ; the heading alone means that memory
// matches the file.
const char* const HEADING = " Address   File Memory\n";

struct Example {
  const char* name;
  const char* disassemble;  // DI range covering the program's code
};

// Loads the ELF file, keeps the PC, symbol table and disassembly as values, then does the same
// with the .abs and .sym files and compares. Both halves begin with an empty table, memory full of
// A5H and PC 1234H, so neither a leftover byte nor an old PC can make them agree.
TEST_F(ElfLoadTest, ExamplesLoadAsTheirAbsAndSymFilesDo) {
  const Example examples[] = {
      {"sort", "400 +60"}, {"interrupt", "400 +80"}, {"loop", "400 +16"}, {"buserror", "400 +24"}};
  for (const Example& x : examples) {
    SCOPED_TRACE(x.name);
    const std::string base = EXAMPLES + x.name;
    clear_symbol_table();
    fill(0, 0x1000, 0xA5);
    ASSERT_TRUE(write_register(REG_PC, 0x1234));
    EXPECT_EQ(load(base + ".elf"),
              "Loading Object File \"" + base + ".elf\"\nCompleted Loading. Start Address: SP:000400\n");
    // Every byte of the S-records is in memory.
    EXPECT_EQ(verify(base + ".abs"), HEADING);
    const uint32_t elf_pc = pc();
    const std::string elf_table = table();
    const std::string elf_listing = run(disassemble_command, std::string("DI ") + x.disassemble);

    clear_symbol_table();
    fill(0, 0x1000, 0xA5);
    ASSERT_TRUE(write_register(REG_PC, 0x1234));
    load(base + ".abs");
    load(base + ".sym");
    EXPECT_EQ(elf_pc, pc());
    EXPECT_EQ(elf_table, table());
    EXPECT_EQ(elf_listing, run(disassemble_command, std::string("DI ") + x.disassemble));
    // Two empty tables would be equal too.
    EXPECT_GT(symbol_count(), 10u);
  }
}

TEST_F(ElfLoadTest, FixturesEnterWhatTheirSymbolFilesHold) {
  for (const char* name : {"two", "rom", "nodebug"}) {
    SCOPED_TRACE(name);
    const std::string base = FIXTURES + name;
    clear_symbol_table();
    load(base + ".elf");
    EXPECT_EQ(verify(base + ".srec"), HEADING);
    const std::string elf_table = table();
    clear_symbol_table();
    load(base + ".sym");
    EXPECT_EQ(elf_table, table());
  }
}

TEST_F(ElfLoadTest, StaticFunctionsOfOneNameStayApartByModule) {
  load(FIXTURES + "two.elf");
  EXPECT_EQ(value_of("main.helper"), 0x1008u);
  EXPECT_EQ(value_of("util.helper"), 0x1050u);
  EXPECT_EQ(value_of("main.count"), 0x10B0u);
  EXPECT_EQ(value_of("util.count"), 0x10A8u);
  EXPECT_EQ(value_of("main.calls.0"), 0x10ACu);            // a static local, in its function's file
  EXPECT_EQ(value_of("util.scale.constprop.0"), 0x1062u);  // a clone, in its function's file
  EXPECT_EQ(value_of("start._start"), 0x1000u);
  EXPECT_STREQ(line_symbol_at(0x1008), "main.#8");
  EXPECT_STREQ(line_symbol_at(0x1050), "util.#6");
  EXPECT_STREQ(line_symbol_at(0x1000), "start.#5");
}

TEST_F(ElfLoadTest, RomCopyOfDataLandsAtItsLoadAddress) {
  fill(0x8000, 0x40, 0xA5);
  fill(0x20000, 0x20, 0xA5);
  EXPECT_EQ(load(FIXTURES + "rom.elf"),
            "Loading Object File \"" + FIXTURES + "rom.elf\"\nCompleted Loading. Start Address: SP:008000\n");
  EXPECT_EQ(verify(FIXTURES + "rom.srec"), HEADING);
  // greeting "ROM->RAM" and a pad byte, then counter 11223344H, at the ROM
  // address behind the code; the run address in RAM and .bss stay as they were.
  EXPECT_EQ(memory(0x8028, 14),
            (Bytes{'R', 'O', 'M', '-', '>', 'R', 'A', 'M', 0, 0, 0x11, 0x22, 0x33, 0x44}));
  // The 14 bytes from 8028H end at 8035H, so 8036H is the first address the file must leave alone.
  EXPECT_EQ(memory(0x8036, 4), Bytes(4, 0xA5));
  EXPECT_EQ(memory(0x20000, 0x20), Bytes(0x20, 0xA5));
  EXPECT_EQ(value_of("rom.greeting"), 0x20000u);  // symbols have the run address
  EXPECT_EQ(value_of("rom.zeroed"), 0x20010u);
}

TEST_F(ElfLoadTest, WithoutDebugInformationSymbolsLoadWithoutLines) {
  EXPECT_EQ(
      load(FIXTURES + "nodebug.elf"),
      "Loading Object File \"" + FIXTURES + "nodebug.elf\"\nCompleted Loading. Start Address: SP:001000\n");
  EXPECT_EQ(symbol_count(), 11u);
  // Names that start with # are line symbols. Without debug information there may be none, and
  // each symbol belongs to the module "$$".
  for (SymbolEntry* e = first_symbol(); e; e = next_symbol()) {
    EXPECT_NE(e->name[0], '#') << symbol_full_name(e);
    EXPECT_STREQ(e->module->name, "$$") << symbol_full_name(e);
  }
  EXPECT_EQ(verify(FIXTURES + "nodebug.srec"), HEADING);
}

// A null message stands for the illegal address error, which does not name the file.
struct BadFile {
  const char* file;
  const char* message;  // after the "Loading Object File" line
};

// Each file is refused before anything changes: the fill pattern, the PC and the empty table must
// be as they were set just before the load. cross.elf begins below 1000000H, the first address
// past 24 bits, so checking only where its code starts would not catch it.
TEST_F(ElfLoadTest, BadFilesAreRefusedAndLoadNothing) {
  const BadFile cases[] = {
      {"truncated.elf", "is truncated."},         // two.elf cut inside its code
      {"little.elf", "is not a 68000 program."},  // marked little-endian
      {"x86.elf", "is not a 68000 program."},     // 64-bit, another machine
      {"relocatable.elf", "is not a linked program (an object file or a shared library)."},
      {"high.elf", nullptr},   // code at 1000000H
      {"cross.elf", nullptr},  // code from FFFFFCH to 1000003H
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.file);
    clear_symbol_table();
    fill(0x1000, 0x100, 0xA5);
    ASSERT_TRUE(write_register(REG_PC, 0x1234));
    const std::string path = FIXTURES + c.file;
    const std::string expected = "Loading Object File \"" + path + "\"\n" +
                                 (c.message ? "KEV : ELF file \"" + path + "\" " + c.message
                                            : "EMU : Illegal address in object file.") +
                                 "\n";
    EXPECT_EQ(load(path, "", 0), expected);
    EXPECT_EQ(memory(0x1000, 0x100), Bytes(0x100, 0xA5));
    EXPECT_EQ(pc(), 0x1234u);
    EXPECT_EQ(symbol_count(), 0u);
  }
}

TEST_F(ElfLoadTest, AFileCutAnywhereIsTruncated) {
  const std::string whole = file_bytes(FIXTURES + "two.elf");
  ASSERT_GT(whole.size(), 1000u);
  fill(0x1000, 0x100, 0xA5);
  // Starts at 4 because the first four bytes identify an ELF file, and a shorter file would not be
  // recognised as one. The step of 7 is odd, so the cuts fall at even and odd offsets, and the
  // loop ends before the whole file.
  for (size_t length = 4; length < whole.size(); length += 7) {
    SCOPED_TRACE(length);
    const std::string path = write_copy("cut.elf", whole.substr(0, length));
    EXPECT_EQ(load(path, "", 0),
              "Loading Object File \"" + path + "\"\nKEV : ELF file \"" + path + "\" is truncated.\n");
  }
  EXPECT_EQ(memory(0x1000, 0x100), Bytes(0x100, 0xA5));
  EXPECT_EQ(symbol_count(), 0u);
}

struct PartsCase {
  const char* qualifiers;
  bool code;
  bool symbols;
};

TEST_F(ElfLoadTest, CodeAndSymbolsQualifiersLoadOnePart) {
  const PartsCase cases[] = {
      {"", true, true},
      {"/CODE ", true, false},
      {"/C ", true, false},
      {"/SYMBOLS ", false, true},
      {"/SYM ", false, true},
      {"/S /C ", true, true},
      {"/FAST /CODE ", true, false},
  };
  const std::string elf = FIXTURES + "two.elf";
  const std::string records = EXAMPLES + "sort_in.abs";
  for (const PartsCase& c : cases) {
    // Both files hold code and symbols, so the same expectations apply to the ELF and the S-record
    // path.
    for (const std::string& path : {elf, records}) {
      SCOPED_TRACE(c.qualifiers + path);
      const bool is_elf = path == elf;
      const uint32_t start = is_elf ? 0x1000 : 0x400;
      clear_symbol_table();
      fill(start, 0x40, 0xA5);
      ASSERT_TRUE(write_register(REG_PC, 0x1234));
      const std::string shown = load(path, c.qualifiers);
      EXPECT_EQ(shown,
                "Loading Object File \"" + path + "\"\nCompleted Loading" +
                    (c.code ? (is_elf ? ". Start Address: SP:001000" : ". Start Address: SP:000400") : "") +
                    "\n");
      EXPECT_EQ(memory(start, 0x40) != Bytes(0x40, 0xA5), c.code);
      EXPECT_EQ(pc(), c.code ? start : 0x1234u);
      EXPECT_EQ(symbol_count() > 0, c.symbols);
    }
  }
}

TEST_F(ElfLoadTest, LoadingAgainUpdatesUnlessFast) {
  const std::string elf = FIXTURES + "two.elf";
  load(elf);
  const std::string first = table();
  const uint32_t count = symbol_count();
  load(elf);
  EXPECT_EQ(table(), first);  // the same entries, their numbers kept
  load(elf, "/FAST ");
  // With /FAST the entries are added without replacing those of the same name, so each symbol is
  // there twice.
  EXPECT_EQ(symbol_count(), 2 * count);

  // Symbols of the symbol file are updated by the ELF file's values, keeping
  // their numbers.
  clear_symbol_table();
  // main.helper gets 2000H here and 1008H from the ELF file. The number must survive and the total
  // must equal that of a plain ELF load, so the entry was changed in place and not added a second
  // time.
  const std::string moved = write_copy("moved.sym", "$$main\n helper $2000\n");
  load(moved);
  const uint16_t number = find_symbol("main.helper")->number;
  load(elf);
  EXPECT_EQ(find_symbol("main.helper")->number, number);
  EXPECT_EQ(value_of("main.helper"), 0x1008u);
  EXPECT_EQ(symbol_count(), count);
}

TEST_F(ElfLoadTest, TargetFaultsStopTheLoadAsForRecords) {
  uint32_t failed = 0;
  // Guards the addresses that hold the program, so the first write at 1000H fails.
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0x1000, 0x1FFF, ATTR_NO, failed));
  const std::string elf = FIXTURES + "two.elf";
  const std::string srec = FIXTURES + "two.srec";
  const std::string from_elf = load(elf, "", 0);
  const std::string from_srec = load(srec, "", 0);
  // The first line has the file's name and differs; from the first line break on, the texts must
  // be the same.
  EXPECT_EQ(from_elf.substr(from_elf.find('\n')), from_srec.substr(from_srec.find('\n')));
  EXPECT_NE(from_elf.find("EMU : Memory guarded access error at SP:001000."), std::string::npos) << from_elf;
  EXPECT_EQ(symbol_count(), 0u);  // the symbols come after the code

  ASSERT_TRUE(map_set_range(SPACE_ANY, 0x1000, 0x1FFF, ATTR_RW, failed));
  fill(0x3000, 2, 0);
  // The word 60FEH is a branch to itself, so the processor is still running at 3000H while both
  // loads are tried.
  ASSERT_EQ(write_memory(SPACE_SP, 0x3000, 2, 1, Bytes{0x60, 0xFE}.data(), true, false), 2u);
  ASSERT_TRUE(write_register(REG_PC, 0x3000));
  ASSERT_TRUE(start_run());
  const std::string running_elf = load(elf, "", 0);
  const std::string running_srec = load(srec, "", 0);
  ASSERT_TRUE(stop_run());
  EXPECT_EQ(running_elf.substr(running_elf.find('\n')), running_srec.substr(running_srec.find('\n')));
  EXPECT_NE(running_elf.find("EMU : "), std::string::npos) << running_elf;
  EXPECT_EQ(symbol_count(), 0u);
}

// A store that takes a fixed number of entries, so a full table is reached
// without filling host memory.
int storage_left = 0;
// Fails on purpose once the count is used up, whatever malloc could still give; limited_release
// gives the place back, so the count follows the entries in use.
void* limited_allocate(size_t size, uint16_t* page) {
  if (storage_left == 0) return nullptr;
  --storage_left;
  *page = 0;
  return std::malloc(size);
}
void limited_release(void* memory, uint16_t) {
  std::free(memory);
  ++storage_left;
}
bool limited_select(uint16_t) { return true; }
const SymbolStorage LIMITED_STORAGE = {false, limited_allocate, limited_release, limited_select};

TEST_F(ElfLoadTest, AFullTableStopsTheSymbolsAfterTheCode) {
  storage_left = 5;
  ASSERT_EQ(set_symbol_storage(&LIMITED_STORAGE), 1);
  fill(0x1000, 0x10, 0xA5);
  const std::string shown = load(FIXTURES + "two.elf", "", 0);
  const uint32_t entered = symbol_count();
  // The entries came from LIMITED_STORAGE and have to go back through its release function, so the
  // table is cleared before the default storage returns. The count is read before that.
  clear_symbol_table();
  set_symbol_storage(nullptr);
  EXPECT_EQ(shown, "Loading Object File \"" + FIXTURES +
                       "two.elf\"\nEMU : Event table is full - not enough host memory.\n");
  EXPECT_EQ(entered, 5u);
  EXPECT_EQ(memory(0x1000, 2), (Bytes{0x4E, 0xB9}));  // jsr main
}

TEST_F(ElfLoadTest, EscapeStopsTheLoadBeforeItWrites) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  // The keyboard reads from a pipe, and the Escape is already waiting when LOAD starts, so the
  // result does not depend on timing.
  keyboard_use_descriptor(keys[0], true);
  fill(0x1000, 0x10, 0xA5);
  ASSERT_EQ(write(keys[1], "\x1b", 1), 1);
  EXPECT_EQ(load(FIXTURES + "two.elf", "", 0),
            "Loading Object File \"" + FIXTURES + "two.elf\"\nAborted Loading\n");
  // The keyboard goes back to standard input before the pipe closes; otherwise it would be left
  // with a closed descriptor.
  keyboard_use_descriptor(STDIN_FILENO, false);
  close(keys[0]);
  close(keys[1]);
  EXPECT_EQ(memory(0x1000, 0x10), Bytes(0x10, 0xA5));
  EXPECT_EQ(symbol_count(), 0u);
}

}  // namespace
