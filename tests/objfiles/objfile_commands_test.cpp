// LOAD, SAVE and VERIFY on the simulated board, with the screen captured
// and the files in a scratch directory.
#include "tests/objfiles/objfile_commands_fixture.h"

namespace {

// The tests hand command lines to the handlers through run() and judge them by the exact screen
// text, the returned status and the board's memory or registers. The object files are literal
// records, so byte counts and checksums have to be worked out again whenever a record is changed.
// This first one is the plain success case.
TEST_F(ObjfileCommandsTest, LoadSetsMemoryAndTheProgramCounter) {
  // An S-record's count covers address, data and checksum: 09 is 2 + 6 + 1. The checksum is the
  // complement of the low byte of the sum: 07+04+06+01+02+03+04 = 1B, so E4. The three data
  // records join up at 0406 and 040A into 14 bytes.
  write_file("prog.abs",
             "S00B000070726F672E616273D8\n"
             "S10904004E714E7160FE16\n"
             "S107040601020304E4\n"
             "S107040A05060708D0\n"
             "S9030400F8\n");
  int16_t ok = 0;
  EXPECT_EQ(run(load_command, "LOAD prog", &ok),
            "Loading Object File \"prog.abs\"\nCompleted Loading. Start Address: SP:000400\n");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(memory(0x400, 14), (Bytes{0x4E, 0x71, 0x4E, 0x71, 0x60, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8}));
  // The address in the S9 record, 0400, has become the program counter.
  EXPECT_EQ(pc(), 0x400u);
}

TEST_F(ObjfileCommandsTest, ChecksumErrorStopsAndKeepsWhatCameBefore) {
  // Zeros first, so that bytes no record wrote can be told from loaded ones.
  fill(0x1000, Bytes(12, 0));
  // The second record sums to 1D5, and the complement of D5 is 2A, while the file says 2B.
  write_file("bad.abs",
             "S1071000112233443E\n"
             "S1071004556677882B\n"  // checksum off by one
             "S105100899AA9F\n");
  int16_t ok = 1;
  EXPECT_EQ(run(load_command, "LOAD bad", &ok),
            "Loading Object File \"bad.abs\"\nEMU : Check sum error in object file.\n");
  EXPECT_EQ(ok, 0);
  // The first record is in memory although LOAD failed; neither the bad record nor the good one
  // after it was stored.
  EXPECT_EQ(memory(0x1000, 12), (Bytes{0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ObjfileCommandsTest, ShortLinesAreSkippedSilently) {
  fill(0x1000, Bytes(10, 0));
  // Count 07 promises 14 hex digits after it, 18 characters in all, and the second line has 17.
  // Unlike a wrong checksum this does not stop LOAD: the third record still lands at 1008, and the
  // gap at 1004 keeps its zeros.
  write_file("short.abs",
             "S1071000112233443E\n"
             "S1071004556677882\n"  // one character short
             "S105100899AA9F\n");
  EXPECT_EQ(run(load_command, "LOAD short"), "Loading Object File \"short.abs\"\nCompleted Loading\n");
  EXPECT_EQ(memory(0x1000, 10), (Bytes{0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0x99, 0xAA}));
}

TEST_F(ObjfileCommandsTest, IntelFilesAndTheirSegmentRecords) {
  // A value other than 0, so that the 0 read back below must come from the end record's address
  // field.
  ASSERT_TRUE(write_register(REG_PC, 0x1234));
  write_file("a.hex", ":04200000A1A2A3A452\n:02200400B1B277\n:00000001FF\n");
  EXPECT_EQ(run(load_command, "LOAD /I a.hex"),
            "Loading Object File \"a.hex\"\nCompleted Loading. Start Address: SP:000000\n");
  EXPECT_EQ(memory(0x2000, 6), (Bytes{0xA1, 0xA2, 0xA3, 0xA4, 0xB1, 0xB2}));
  EXPECT_EQ(pc(), 0u);

  // The checksums of these lines are right (02+02+10 = 14, two's complement EC), so the message is
  // about a record itself.
  write_file("seg.hex", ":020000021000EC\n:01000000C13E\n:00000001FF\n");
  EXPECT_EQ(run(load_command, "LOAD /INTEL seg.hex"),
            "Loading Object File \"seg.hex\"\nEMU : Illegal record in object file.\n");
  // The stopped file left its segment behind; the next file is not spoiled.
  EXPECT_EQ(run(load_command, "LOAD /INTEL a.hex"),
            "Loading Object File \"a.hex\"\nCompleted Loading. Start Address: SP:000000\n");
}

// An S3 record with byte count FF is 514 characters long.
TEST_F(ObjfileCommandsTest, TheLongestRecordsLoadWhole) {
  // Count FF is 4 address bytes, 250 data bytes and the checksum. In characters that is 2 + 2 + 8
  // + 500 + 2 = 514.
  std::string s3 = "S3FF00020000";
  // The sum starts with the count and the one address byte that is not zero.
  uint32_t sum = 0xFF + 0x02;
  Bytes bytes;
  for (int i = 0; i < 250; ++i) {
    char pair[3];
    // The mask keeps the value to two digits: i = 52 gives 260, written as 04. The cast to uint8_t
    // below wraps the same way.
    std::snprintf(pair, sizeof pair, "%02X", (i * 5) & 0xFF);
    s3 += pair;
    sum += static_cast<uint32_t>((i * 5) & 0xFF);
    bytes.push_back(static_cast<uint8_t>(i * 5));
  }
  char checksum[3];
  std::snprintf(checksum, sizeof checksum, "%02X", ~sum & 0xFF);
  s3 += checksum;
  ASSERT_EQ(s3.size(), 514u);
  write_file("long.abs", s3 + "\r\n");
  EXPECT_EQ(run(load_command, "LOAD long"), "Loading Object File \"long.abs\"\nCompleted Loading\n");
  EXPECT_EQ(memory(0x20000, 250), bytes);
  // VERIFY prints its heading and then one line per differing byte, so the heading alone means
  // that file and memory agree.
  EXPECT_EQ(run(verify_command, "VERIFY long"), " Address   File Memory\n");
}

// A line longer than any record is named with its line number and stops
// LOAD and VERIFY: its data is never lost in silence.
TEST_F(ObjfileCommandsTest, ALineLongerThanAnyRecordStopsTheLoad) {
  const std::string too_long = "KEV : Line 2 of \"long.abs\" is longer than 1024 characters.\n";
  // Each line has 1025 characters, one over the limit: 2 + 1023 for the records and 5 + 1019 + 1
  // for the symbol line. The CR of the last case is part of the line end and does not count.
  const struct Case {
    const char* what;
    std::string line;
  } cases[] = {
      {"record", "S1" + std::string(1023, '0')},
      {"symbol line", " name" + std::string(1019, ' ') + "1"},
      {"record with CR LF", "S1" + std::string(1023, '0') + "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Wipes the bytes loaded by the previous case, which would otherwise pass for this one's.
    fill(0x1000, Bytes(10, 0));
    write_file("long.abs", "S1071000112233443E\n" + c.line + "\nS105100899AA9F\n");
    int16_t ok = 1;
    EXPECT_EQ(run(load_command, "LOAD long", &ok),
              "Loading Object File \"long.abs\"\n" + too_long + "EMU : Illegal record in object file.\n");
    EXPECT_EQ(ok, 0);
    // What came before is in memory, what follows is not.
    EXPECT_EQ(memory(0x1000, 10), (Bytes{0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0}));
    // The first record matches memory, so VERIFY lists no difference before it reaches the long
    // line.
    EXPECT_EQ(run(verify_command, "VERIFY long", &ok),
              " Address   File Memory\n" + too_long + "EMU : Illegal record in object file.\n");
    EXPECT_EQ(ok, 0);
  }
  // A line of the event file likewise.
  write_file("ev.evt", "&1 E1 1000\n" + std::string(1025, '&') + "\n");
  int16_t ok = 1;
  // An empty first name means no object file, so only ev.evt is read. The long line ends the
  // command here too, but as a read error and not as an illegal record.
  EXPECT_EQ(run(load_command, "LOAD \"\" ev", &ok),
            "Loading Event File \"ev.evt\"\nKEV : Line 2 of \"ev.evt\" is longer than 1024 characters.\n"
            "EMU : Unable to read to file - Check file number,mode,ect.\n");
  EXPECT_EQ(ok, 0);
  // A DUMP line of more bytes than a record holds.
  std::string dump = "1000";
  // 256 values make a line of 4 + 256 x 3 = 772 characters, well inside the line limit, so it is
  // the number of bytes that is refused.
  for (int i = 0; i < 256; ++i) dump += " 01";
  write_file("d.txt", dump + "\n");
  EXPECT_EQ(run(load_command, "LOAD /D d.txt", &ok),
            "Loading Object File \"d.txt\"\nEMU : Illegal record in object file.\n");
  // Still the 11 from the last case above; a DUMP line stored in part would have left 01 here.
  EXPECT_EQ(memory(0x1000, 1), Bytes{0x11});
}

TEST_F(ObjfileCommandsTest, DumpFormatAndTheLastQualifierWins) {
  write_file("d.txt", "Data of the test\n001000   01 02 03\n");
  // The text line is passed over, and no start address is reported, since no line of this file
  // gives one.
  EXPECT_EQ(run(load_command, "LOAD /INTEL /DUMP d.txt"),
            "Loading Object File \"d.txt\"\nCompleted Loading\n");
  EXPECT_EQ(memory(0x1000, 3), (Bytes{1, 2, 3}));
  // Under the default format the same file holds no line LOAD handles.
  EXPECT_EQ(run(load_command, "LOAD /D /M d.txt"),
            "Loading Object File \"d.txt\"\nEMU : Error in downloading object record.\n");
}

TEST_F(ObjfileCommandsTest, SymbolFilesLoadWithoutAStartAddress) {
  write_file("prog.sym", "$$MAIN\n start $00001000\n #12 $00001004\n$$UTIL\n copy $00001100\n");
  int16_t ok = 0;
  // The name already has a point, so ".abs" is not added. A $$ line gives the module for the
  // symbols after it, which is how copy becomes UTIL.copy.
  EXPECT_EQ(run(load_command, "LOAD prog.sym", &ok), "Loading Object File \"prog.sym\"\nCompleted Loading\n");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(symbol_count(), 3u);
  uint32_t value = 0;
  EXPECT_EQ(symbol_value("UTIL.copy", &value), 1);
  EXPECT_EQ(value, 0x1100u);

  write_file("prog2.sym", "$$MAIN\n start $00002000\n #12 $00002004\n$$UTIL\n copy $00002100\n");
  // The same three names with new values: a plain LOAD replaces them and the count stays 3.
  run(load_command, "LOAD prog2.sym");
  EXPECT_EQ(symbol_count(), 3u);
  EXPECT_EQ(symbol_value("UTIL.copy", &value), 1);
  EXPECT_EQ(value, 0x2100u);
  // With /FAST, symbols are entered beside those of the same name instead of replacing them, so
  // the count becomes 3 + 3 = 6.
  run(load_command, "LOAD /FAST prog2.sym");
  EXPECT_EQ(symbol_count(), 6u);
}

TEST_F(ObjfileCommandsTest, ArgumentAndFileErrors) {
  write_file("empty.abs", "just text\n\n");
  ASSERT_EQ(mkdir("folder.abs", 0700), 0);  // opens, but cannot be read
  // In the SAVE lines "+n" is a decimal byte count, and the last address is start + n - 1. 0FFFFF0
  // +20 would end at 1000003, beyond the 24-bit space, and 1000 +0 at 0FFF, before its start; both
  // get the same message as 1000 0FFF.
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {"LOAD /X prog", "EMU : Qualifier \"X\" is incorrect - Check syntax.\n"},
      {"LOAD /X/FAST",
       "EMU : Qualifier \"X\" is incorrect - Check syntax.\n"
       "KEV : Put a path that begins with \"/\" in double quotes: \"/X/FAST\"\n"},
      {"LOAD \"/missing\"", "EMU : Unable to open file - Check file name,mode,etc.\n"},
      {"LOAD a/b c/d e/f", "EMU : Syntax error - Re-enter command.\n"},
      {"LOAD", "EMU : Syntax error - Re-enter command.\n"},
      {"LOAD /FAST", "EMU : Syntax error - Re-enter command.\n"},
      {"LOAD a b c", "EMU : Syntax error - Re-enter command.\n"},
      {"LOAD missing", "EMU : Unable to open file - Check file name,mode,etc.\n"},
      {"LOAD empty", "Loading Object File \"empty.abs\"\nEMU : Error in downloading object record.\n"},
      {"LOAD \"\"", "Completed Loading\n"},
      {"LOAD folder",
       "Loading Object File \"folder.abs\"\nEMU : Unable to read to file - Check file number,mode,ect.\n"},
      {"VERIFY folder",
       " Address   File Memory\nEMU : Unable to read to file - Check file number,mode,ect.\n"},
      {"LOAD \"\" none", "EMU : Unable to open file - Check file name,mode,etc.\n"},
      {"LOAD \"\" folder.abs",
       "Loading Event File \"folder.abs\"\nEMU : Unable to read to file - Check file number,mode,ect.\n"},
      {"SAVE /F x 0 1", "EMU : Qualifier \"F\" is incorrect - Check syntax.\n"},
      {"SAVE x 0", "EMU : Syntax error - Re-enter command.\n"},
      {"SAVE x 0 1 2 3", "EMU : Syntax error - Re-enter command.\n"},
      {"SAVE x 1000 0FFF", "EMU : Parameter error. \"1000\" is greater than \"0FFF\" - Swap or revise.\n"},
      {"SAVE x 0FFFFF0 +20",
       "EMU : Parameter error. \"0FFFFF0\" is greater than \"+20\" - Swap or revise.\n"},
      {"SAVE x 1000 +0", "EMU : Parameter error. \"1000\" is greater than \"+0\" - Swap or revise.\n"},
      {"SAVE \"nodir/x\" 0 1", "EMU : Unable to open file - Check file name,mode,etc.\n"},
      {"VERIFY", "EMU : Syntax error - Re-enter command.\n"},
      {"VERIFY a b", "EMU : Syntax error - Re-enter command.\n"},
      {"VERIFY /FAST a", "EMU : Qualifier \"FAST\" is incorrect - Check syntax.\n"},
      {"VERIFY missing", "EMU : Unable to open file - Check file name,mode,etc.\n"},
      {"VERIFY empty", " Address   File Memory\nEMU : Error in downloading object record.\n"},
  };
  for (const auto& c : cases) {
    int16_t ok = 1;
    // The first letter of the line picks the handler: L for LOAD, S for SAVE, otherwise VERIFY.
    auto handler = c.line[0] == 'L' ? load_command : c.line[0] == 'S' ? save_command : verify_command;
    EXPECT_EQ(run(handler, c.line, &ok), c.shown) << c.line;
    // The expected status is derived from the text: only the bare completion line stands for
    // success. A successful case that also shows a loading line would need this rule changed.
    EXPECT_EQ(ok, std::string(c.shown) == "Completed Loading\n" ? 1 : 0) << c.line;
  }
}

TEST_F(ObjfileCommandsTest, FileNamesTakeUnixPaths) {
  ASSERT_EQ(mkdir("dir", 0700), 0);
  ASSERT_EQ(mkdir("out", 0700), 0);
  fill(0x1000, Bytes{1, 2, 3, 4});
  EXPECT_EQ(run(save_command, "SAVE out/x 1000 +4"),
            "Saving Memory to Object File \"out/x.abs\"\nCompleted Saving\n");
  // The header record holds the name with its directory and extension: 0C is 2 + 9 + 1 for the
  // nine characters of out/x.abs. The 24 characters compared reach the eighth of them.
  EXPECT_EQ(read_file("out/x.abs").substr(0, 24), "S00C00006F75742F782E6162");  // "out/x.ab..."
  EXPECT_EQ(run(verify_command, "VERIFY out/x"), " Address   File Memory\n");

  write_file("dir/prog.abs", "S1072000112233442E\nS9032000DC\n");
  write_file("dir/e.evt", "&not read yet\n");
  int16_t ok = 0;
  // The event file is named second but loaded first.
  EXPECT_EQ(run(load_command, "LOAD /FAST dir/prog dir/e", &ok),
            "Loading Event File \"dir/e.evt\"\nLoading Object File \"dir/prog.abs\"\n"
            "Completed Loading. Start Address: SP:002000\n");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(memory(0x2000, 4), (Bytes{0x11, 0x22, 0x33, 0x44}));
  // The path leaves the scratch directory and comes back through its name. The points in ".."
  // belong to the directory part, so the extension is still added.
  EXPECT_EQ(run(load_command, "LOAD ../" + dir.substr(dir.rfind('/') + 1) + "/dir/prog"),
            "Loading Object File \"../" + dir.substr(dir.rfind('/') + 1) +
                "/dir/prog.abs\"\nCompleted Loading. Start Address: SP:002000\n");

  // An absolute path is given in double quotes; unquoted, its first piece is
  // a qualifier, and the message says how to write it.
  const std::string absolute = dir + "/dir/prog";
  EXPECT_EQ(run(load_command, "LOAD \"" + absolute + "\""),
            "Loading Object File \"" + absolute + ".abs\"\nCompleted Loading. Start Address: SP:002000\n");
  // The scratch directory lies below /tmp, so the first piece of the path, the one taken for a
  // qualifier, is "tmp".
  const std::string hint = "KEV : Put a path that begins with \"/\" in double quotes: \"" + absolute + "\"\n";
  ok = 1;
  EXPECT_EQ(run(load_command, "LOAD " + absolute, &ok),
            "EMU : Qualifier \"tmp\" is incorrect - Check syntax.\n" + hint);
  EXPECT_EQ(ok, 0);
  // /D runs straight into the path. It is accepted as a qualifier, "tmp" is the one refused, and
  // the hint shows the path without /D.
  EXPECT_EQ(run(verify_command, "VERIFY /D" + absolute),
            "EMU : Qualifier \"tmp\" is incorrect - Check syntax.\n" + hint);
  EXPECT_EQ(run(save_command, "SAVE " + absolute + " 1000 +4"),
            "EMU : Qualifier \"tmp\" is incorrect - Check syntax.\n" + hint);
}

TEST_F(ObjfileCommandsTest, RecordsAboveTheAddressSpaceStopTheLoad) {
  // Address 01000000 is one above the last 24-bit address, FFFFFF. The checksum is right (06+01+11
  // = 18, complement E7), so only the address can be the cause.
  write_file("high.abs", "S1071000112233443E\nS3060100000011E7\nS105100899AA9F\n");
  fill(0x1008, Bytes{0, 0});
  EXPECT_EQ(run(load_command, "LOAD high"),
            "Loading Object File \"high.abs\"\nEMU : Illegal address in object file.\n");
  EXPECT_EQ(memory(0x1000, 4), (Bytes{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(memory(0x1008, 2), (Bytes{0, 0}));
}

TEST_F(ObjfileCommandsTest, AWriteFailureIsReportedWithItsOwnMessage) {
  uint32_t failed = 0;
  // The record below is good; it is the memory that refuses it, because its range is mapped with
  // ATTR_NO.
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0x1000, 0x1FFF, ATTR_NO, failed));
  write_file("guard.abs", "S1071000112233443E\n");
  int16_t ok = 1;
  EXPECT_EQ(run(load_command, "LOAD guard", &ok),
            "Loading Object File \"guard.abs\"\nEMU : Memory guarded access error at SP:001000.\n");
  EXPECT_EQ(ok, 0);
}

TEST_F(ObjfileCommandsTest, SaveWritesTheRecordFormats) {
  Bytes bytes(0x20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  fill(0x1000, bytes);
  EXPECT_EQ(run(save_command, "SAVE s 1000 101F"),
            "Saving Memory to Object File \"s.abs\"\nCompleted Saving\n");
  const std::string header = "S0080000732E61627320";  // "s.abs"
  // Count 13 is 2 + 16 + 1, so a record carries 16 bytes. No entry address was given, and the end
  // line takes the first saved address, 1000.
  const std::string expected = header +
                               "\nS1131000000102030405060708090A0B0C0D0E0F64\n"
                               "S1131010101112131415161718191A1B1C1D1E1F54\n"
                               "S9031000EC\n";
  EXPECT_EQ(read_file("s.abs"), expected);
  // The count +32 is decimal: 20 hex bytes from 1000 end at 101F, the range saved above. The two
  // files differ only in the header, by name and checksum.
  run(save_command, "SAVE t 1000 +32");
  EXPECT_EQ(read_file("t.abs").substr(header.size()), expected.substr(header.size()));

  // 20 bytes, again decimal: a full line of 16 and one of 4.
  run(save_command, "SAVE /DUMP d 1000 +20");
  EXPECT_EQ(read_file("d.abs"),
            "1000      00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
            "1010      10 11 12 13\n");

  fill(0x31000, Bytes{0xAB, 0xCD});
  run(save_command, "SAVE /I i 31000 31001 31000");
  // Record type 04 gives the upper half of the address, 0003, and the data record the lower, 1000.
  // The entry address 31000 stands whole in the type 05 record, while the end record has room only
  // for its low 16 bits.
  EXPECT_EQ(read_file("i.abs"), ":020000040003F7\n:02100000ABCD76\n:0400000500031000E4\n:00100001EF\n");
}

// Intel files above 64 KB: the extended linear address records place the
// data, and what SAVE writes loads back to the same addresses.
TEST_F(ObjfileCommandsTest, IntelRecordsAbove64KLoadWhereTheyBelong) {
  // Marks the places where the data would land if the upper half of the address were ignored:
  // 2FFF8 would become 0FFF8, and 30000 would become 00000.
  fill(0x0FFF0, Bytes(16, 0xEE));
  fill(0x00000, Bytes(16, 0xEE));
  write_file("linear.hex",
             ":020000040002F8\n"
             ":08FFF80011223344556677889D\n"
             ":020000040003F7\n"
             ":0400000099AABBCC32\n"
             ":0400000500020400F1\n"
             ":00000001FF\n");
  // The type 05 record sets the start address, and the 0 in the end record after it does not
  // replace it. A file without such a record, like a.hex in the earlier test, starts at the end
  // record's address.
  EXPECT_EQ(run(load_command, "LOAD /I linear.hex"),
            "Loading Object File \"linear.hex\"\nCompleted Loading. Start Address: SP:020400\n");
  EXPECT_EQ(memory(0x2FFF8, 12),
            (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(pc(), 0x20400u);
  // Nothing landed at the addresses modulo 64 KB.
  EXPECT_EQ(memory(0x0FFF0, 16), Bytes(16, 0xEE));
  EXPECT_EQ(memory(0x00000, 16), Bytes(16, 0xEE));
  EXPECT_EQ(run(verify_command, "VERIFY /I linear.hex"), " Address   File Memory\n");
  // Changes the second byte of the record at 30000, which is AA in the file. It is put back
  // afterwards because the SAVE below reads this memory.
  fill(0x30001, Bytes{0});
  EXPECT_EQ(run(verify_command, "VERIFY /I linear.hex"), " Address   File Memory\nSP:030001   AA    00\n");
  fill(0x30001, Bytes{0xAA});

  // 03: the start address is CS x 16 + IP.
  write_file("segstart.hex", ":0400000312340010A3\n:00000001FF\n");
  // 1234 x 16 = 12340, plus 0010 gives 12350.
  EXPECT_EQ(run(load_command, "LOAD /I segstart.hex"),
            "Loading Object File \"segstart.hex\"\nCompleted Loading. Start Address: SP:012350\n");

  // SAVE across a 64 KB boundary, then LOAD it back over cleared memory.
  run(save_command, "SAVE /I back 2FFF8 30003 20400");
  // Twelve bytes would fit one record, but SAVE splits them at 30000: a record's own address has
  // 16 bits, and a new upper half needs another type 04 record.
  EXPECT_EQ(read_file("back.abs"),
            ":020000040002F8\n:08FFF80011223344556677889D\n:020000040003F7\n:0400000099AABBCC32\n"
            ":0400000500020400F1\n:00040001FB\n");
  // Cleared, so that the bytes compared below can only come from the file.
  fill(0x2FFF8, Bytes(12, 0));
  EXPECT_EQ(run(load_command, "LOAD /I back"),
            "Loading Object File \"back.abs\"\nCompleted Loading. Start Address: SP:020400\n");
  EXPECT_EQ(memory(0x2FFF8, 12),
            (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(run(verify_command, "VERIFY /I back"), " Address   File Memory\n");
}

// A SAVE that cannot be written never destroys the file it would replace:
// it writes a new file beside it and renames that over the old one only
// after everything was written and closed.
class SaveFailureTest : public ObjfileCommandsTest {
 protected:
  // A valid file whose header text is HDR. No SAVE below writes that text, so a replaced file
  // cannot pass for the old one.
  const std::string old_content = "S00600004844521B\nS9030000FC\n";
  void SetUp() override {
    ObjfileCommandsTest::SetUp();
    fill(0x1000, Bytes(0x100, 0x5A));
    write_file("prog.abs", old_content);
  }
  void TearDown() override {
    // The hooks are global and outlive the test, so they go back to their defaults here, even when
    // a test stops early at an ASSERT.
    file_hooks = FileHooks{};
    ObjfileCommandsTest::TearDown();
  }
  // The names in the scratch directory.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    if (d) closedir(d);
    // readdir promises no order, and the callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs a SAVE that must fail with exactly this text, then checks that the directory holds the
  // old file alone, with its content unchanged.
  void expect_old_file_kept(const std::string& line, const std::string& shown) {
    SCOPED_TRACE(line);
    int16_t ok = 1;
    EXPECT_EQ(run(save_command, line, &ok), shown);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(read_file("prog.abs"), old_content);
    EXPECT_EQ(entries(), std::vector<std::string>{"prog.abs"});  // no temporary file left
  }
};

TEST_F(SaveFailureTest, AFullDiskKeepsTheOldFile) {
  // Files may not grow past 4 KB, as on a full disk (SIGXFSZ ignored, so the
  // write fails with an error instead).
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered, so the process may raise it again without special rights.
  small.rlim_cur = 4096;
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int16_t ok = 1;
  // 64 KB make 4096 records of 42 characters and a line feed, about 176000 bytes, so the 4 KB
  // limit is reached early on.
  const std::string shown = run(save_command, "SAVE prog 0 0FFFF", &ok);
  // The limit and the signal setting hold for the whole process, so both are restored before the
  // checks, which may have output to write.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(shown,
            "Saving Memory to Object File \"prog.abs\"\n"
            "EMU : Unable to write to file - Check file number,mode,etc.\n");
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(read_file("prog.abs"), old_content);
  EXPECT_EQ(entries(), std::vector<std::string>{"prog.abs"});
}

TEST_F(SaveFailureTest, ADirectoryThatTakesNoNewFileKeepsTheOldFile) {
  // Root ignores permission bits, so the directory's refusal comes through
  // the file layer's seam.
  file_hooks.open = [](const char*, int, mode_t) {
    errno = EACCES;
    return -1;
  };
  // No "Saving Memory" line is expected: a file that cannot be created is refused before the
  // heading is shown.
  expect_old_file_kept("SAVE prog 1000 10FF", "EMU : Unable to open file - Check file name,mode,etc.\n");
}

TEST_F(SaveFailureTest, AFailedRenameKeepsTheOldFile) {
  file_hooks.rename = [](const char*, const char*) {
    errno = EIO;
    return -1;
  };
  // Here the heading has been shown, and the failing last step is reported as a close error in
  // place of the completion line.
  expect_old_file_kept("SAVE prog 1000 10FF",
                       "Saving Memory to Object File \"prog.abs\"\n"
                       "EMU : Unable to close file - Check file number.\n");
}

TEST_F(SaveFailureTest, TheNewFileReplacesTheOldOneWithItsMode) {
  // A mode unlike the common 0644, so that the new file cannot have it by chance.
  ASSERT_EQ(chmod(path("prog.abs").c_str(), 0640), 0);
  ASSERT_EQ(symlink("prog.abs", path("link.abs").c_str()), 0);
  int16_t ok = 0;
  EXPECT_EQ(run(save_command, "SAVE link 1000 100F", &ok),
            "Saving Memory to Object File \"link.abs\"\nCompleted Saving\n");
  EXPECT_EQ(ok, 1);
  // The file the link points to is replaced; the link stays a link.
  EXPECT_NE(read_file("prog.abs").find("S11310005A5A"), std::string::npos);
  struct stat st {};
  // lstat looks at the link itself, while the stat below follows it to the file.
  ASSERT_EQ(lstat(path("link.abs").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(path("prog.abs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"link.abs", "prog.abs"}));
}

TEST_F(SaveFailureTest, ADeviceIsWrittenDirectly) {
  // /dev/full: every write fails, and there is nothing to rename. (The
  // names get ".abs", so the devices are reached through links.)
  ASSERT_EQ(symlink("/dev/full", path("full.abs").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", path("null.abs").c_str()), 0);
  int16_t ok = 1;
  EXPECT_EQ(run(save_command, "SAVE full 1000 10FF", &ok),
            "Saving Memory to Object File \"full.abs\"\n"
            "EMU : Unable to write to file - Check file number,mode,etc.\n");
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(run(save_command, "SAVE null 1000 10FF", &ok),
            "Saving Memory to Object File \"null.abs\"\nCompleted Saving\n");
  EXPECT_EQ(ok, 1);
  // A rename onto a device's path would leave an ordinary file there, so both must still be
  // character devices.
  for (const char* device : {"/dev/full", "/dev/null"}) {
    struct stat st {};
    ASSERT_EQ(stat(device, &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"full.abs", "null.abs", "prog.abs"}));
}

TEST_F(ObjfileCommandsTest, SaveWidensTheAddressesAcross10000H) {
  fill(0xFFFE, Bytes{1, 2, 3, 4});
  run(save_command, "SAVE w 0FFFE 10001");
  const std::string file = read_file("w.abs");
  const std::string body = file.substr(file.find('\n') + 1);
  // The records take the width that the highest address needs, even for data that begins below
  // 10000: S2 with three address bytes (08 is 3 + 4 + 1), and S8 to match at the end.
  EXPECT_EQ(body, "S20800FFFE01020304F0\nS80400FFFEFE\n");
  // An entry address beyond the data's width widens the records with it, so
  // the end line can carry it.
  run(save_command, "SAVE e 1000 1001 20000");
  const std::string e = read_file("e.abs");
  EXPECT_EQ(e.substr(e.find('\n') + 1), "S2060010000000E9\nS804020000F9\n");
}

TEST_F(ObjfileCommandsTest, VerifyListsEveryDifferingByte) {
  Bytes bytes(0x30);
  // The byte at 1000 + i is 80 + i, so the file column can be worked out: 85 at 1005 and AF at
  // 102F.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x80 + i);
  fill(0x1000, bytes);
  for (const char* format : {"", "/INTEL ", "/DUMP "}) {
    SCOPED_TRACE(format);
    run(save_command, std::string("SAVE ") + format + "v 1000 102F");
    EXPECT_EQ(run(verify_command, std::string("VERIFY ") + format + "v"), " Address   File Memory\n");
    fill(0x1005, Bytes{0x11});
    fill(0x102F, Bytes{0x22});
    int16_t ok = 0;
    EXPECT_EQ(run(verify_command, std::string("VERIFY ") + format + "v", &ok),
              " Address   File Memory\nSP:001005   85    11\nSP:00102F   AF    22\n");
    // Differences are a result and not a failure: the status stays 1.
    EXPECT_EQ(ok, 1);
    // The original bytes return, or the next format would save the two changed ones.
    fill(0x1000, bytes);
  }
}

TEST_F(ObjfileCommandsTest, ExampleProgramsAndTheirConvertedFiles) {
  // The converter's outputs (records joined, a separate symbol file) load the
  // same memory as its input with the symbol lines inside.
  const std::string examples = std::string(KEV_SOURCE_DIR) + "/examples/";
  // Does the work of run() for an absolute path, which has to be in double quotes, and expects
  // status 1 from each call. The text is returned as a copy, so the next call may clear the
  // screen.
  auto command = [&](int16_t (*handler)(int16_t, char**), const std::string& verb, const char* file) {
    CommandWords words;
    const std::string line = verb + " \"" + examples + file + "\"";
    split_command_words(line.c_str(), words);
    screen.clear();
    const int16_t ok = handler(words.count, words.words.data());
    flush_output(1);
    EXPECT_EQ(ok, 1) << line << "\n" << screen;
    return screen;
  };
  for (const char* program : {"loop", "sort"}) {
    SCOPED_TRACE(program);
    const std::string name = program;
    clear_symbol_table();
    EXPECT_NE(command(load_command, "LOAD", (name + "_in.abs").c_str())
                  .find("Completed Loading. Start Address: SP:"),
              std::string::npos);
    const uint32_t symbols_in = symbol_count();
    EXPECT_GT(symbols_in, 0u);
    // Memory still holds what the converter's input loaded, so this compares the output with the
    // input.
    EXPECT_EQ(command(verify_command, "VERIFY", (name + ".abs").c_str()), " Address   File Memory\n");

    // Overwrites the 64 bytes from 400 on, so that they cannot be left over from the first load
    // when the last VERIFY reads them.
    fill(0x400, Bytes(64, 0xFF));
    clear_symbol_table();
    command(load_command, "LOAD", (name + ".abs").c_str());
    EXPECT_EQ(symbol_count(), 0u);
    EXPECT_EQ(command(load_command, "LOAD", (name + ".sym").c_str()),
              "Loading Object File \"" + examples + name + ".sym\"\nCompleted Loading\n");
    // One entry per symbol line of the symbol file (the converter chooses
    // which symbols of its input it keeps).
    std::ifstream sym(examples + name + ".sym");
    uint32_t lines = 0;
    // rfind with position 0 matches only at the start of a line, so this counts the lines that
    // begin with a blank and leaves out the module lines.
    for (std::string text; std::getline(sym, text);) lines += text.rfind(' ', 0) == 0 ? 1 : 0;
    EXPECT_EQ(symbol_count(), lines);
    EXPECT_EQ(command(verify_command, "VERIFY", (name + "_in.abs").c_str()), " Address   File Memory\n");
  }
}

// A store that takes a fixed number of entries, so a table-full is reached
// without filling host memory.
int storage_left = 0;
// Limits the entries alive at one time, not the number of calls: an allocation takes one from
// storage_left and a release gives it back. The null at 0 is what the symbol table meets as a full
// store.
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
const SymbolStorage limited_storage = {false, limited_allocate, limited_release, limited_select};

TEST_F(ObjfileCommandsTest, AMillionLineSymbolFileStopsWhenTheTableIsFull) {
  {
    // The inner block closes the file, and so writes out its buffer, before LOAD opens it.
    std::ofstream out(path("big.sym"));
    out << "S1071000112233443E\n";
    for (int i = 0; i < 1000000; ++i) {
      // A new module every 5000 symbols: mod0 to mod199.
      if (i % 5000 == 0) out << "$$mod" << i / 5000 << "\n";
      // Values are hex but the numbers in names decimal, so the stream is switched back each time:
      // i = 5 gives " sym5 $a".
      out << " sym" << i << " $" << std::hex << i * 2 << std::dec << "\n";
    }
  }
  storage_left = 30000;
  ASSERT_EQ(set_symbol_storage(&limited_storage), 1);
  int16_t ok = 1;
  const std::string shown = run(load_command, "LOAD big.sym", &ok);
  const size_t entered = symbol_count();
  // The order matters: the count is taken before the table is emptied, and the table is emptied
  // while limited_storage is still set, so that its entries go back through limited_release.
  clear_symbol_table();
  set_symbol_storage(nullptr);
  EXPECT_EQ(shown, "Loading Object File \"big.sym\"\nEMU : Event table is full - not enough host memory.\n");
  EXPECT_EQ(ok, 0);
  // One allocation per symbol: 30000 were entered, and the next one stopped LOAD.
  EXPECT_EQ(entered, 30000u);
  EXPECT_EQ(memory(0x1000, 4), (Bytes{0x11, 0x22, 0x33, 0x44}));  // data before the failure
}

TEST_F(ObjfileCommandsTest, BinaryGarbageNeverCrashesAndLoadsNothing) {
  std::string garbage;
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    // The fixed seed gives the same bytes on each run. The top byte is used because the low bits
    // of such a generator repeat after short periods.
    x = x * 1103515245u + 12345u;
    garbage += static_cast<char>(x >> 24);
  }
  write_file("garbage.bin", garbage);
  for (const char* q : {"", "/I ", "/D "}) {
    int16_t ok = 0;
    const std::string shown = run(load_command, std::string("LOAD ") + q + "garbage.bin", &ok);
    // Only the first line is compared; what follows it depends on the bytes.
    EXPECT_EQ(shown.rfind("Loading Object File \"garbage.bin\"\n", 0), 0u) << shown;
  }
}

TEST_F(ObjfileCommandsTest, EventFileLinesAreReadBeforeTheObjectFile) {
  write_file("ev.evt", "&1 E1 1000\nnot an event\n");
  write_file("prog.sym", " start $1000\n");
  // Neither the second line of the event file nor a symbol without a $$ line before it makes LOAD
  // fail.
  EXPECT_EQ(run(load_command, "LOAD prog.sym ev"),
            "Loading Event File \"ev.evt\"\nLoading Object File \"prog.sym\"\nCompleted Loading\n");
  EXPECT_EQ(run(load_command, "LOAD \"\" ev"), "Loading Event File \"ev.evt\"\nCompleted Loading\n");
}

// ESC typed at a terminal stops LOAD and SAVE with their abort messages.
TEST_F(ObjfileCommandsTest, EscapeStopsLoadAndSave) {
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  // The read end of a pipe takes the place of the keyboard, so a write to the other end is a key
  // typed.
  keyboard_use_descriptor(keys[0], true);
  write_file("prog.abs", "S1071000112233443E\nS9030400F8\n");
  fill(0x1000, Bytes(4, 0));
  // ESC is waiting before LOAD starts, so LOAD stops before the record reaches memory, which keeps
  // its zeros.
  ASSERT_EQ(write(keys[1], "\x1b", 1), 1);
  int16_t ok = 1;
  EXPECT_EQ(run(load_command, "LOAD prog", &ok), "Loading Object File \"prog.abs\"\nAborted Loading\n");
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(memory(0x1000, 4), Bytes(4, 0));
  // LOAD has used up the first ESC, so SAVE needs one of its own.
  ASSERT_EQ(write(keys[1], "\x1b", 1), 1);
  EXPECT_EQ(run(save_command, "SAVE s 1000 1FFF", &ok),
            "Saving Memory to Object File \"s.abs\"\nAborted Saving\n");
  EXPECT_EQ(ok, 0);
  // Without a key both run to the end.
  EXPECT_EQ(run(save_command, "SAVE s 1000 1FFF", &ok),
            "Saving Memory to Object File \"s.abs\"\nCompleted Saving\n");
  // The keyboard goes back to standard input before the pipe is closed, so that it is not left on
  // a closed descriptor.
  keyboard_use_descriptor(STDIN_FILENO, false);
  close(keys[0]);
  close(keys[1]);
}

// While the user program runs (and FOrce is off) the start address cannot
// be set: its error comes first, then the completion line, and LOAD fails.
// FOrce lets the data in (a memory access), but the PC still cannot be set.
TEST_F(ObjfileCommandsTest, StartAddressWhileTheProgramRuns) {
  uint32_t failed = 0;
  // Covers both the loop at 1000 and the stack, which starts at 8000.
  ASSERT_TRUE(map_set_range(SPACE_ANY, 0, 0xFFFF, ATTR_RW, failed));
  // FE is a displacement of -2 counted from 1002, so the branch goes to 1000 again.
  const uint8_t loop[] = {0x60, 0xFE};  // BRA.S to itself
  fill(0x1000, Bytes(loop, loop + 2));
  ASSERT_TRUE(write_register(REG_PC, 0x1000));
  ASSERT_TRUE(write_register(REG_SSP, 0x8000));
  ASSERT_TRUE(restart_user_program());
  ASSERT_TRUE(is_running());
  write_file("start.abs", "S9030400F8\n");
  int16_t ok = 1;
  // With no data to write, LOAD gets as far as the completion line, but the status is 0 all the
  // same.
  EXPECT_EQ(run(load_command, "LOAD start", &ok),
            "Loading Object File \"start.abs\"\nEMU : Emulation in progress - Type \"STOP\" first.\n"
            "Completed Loading. Start Address: SP:000400\n");
  EXPECT_EQ(ok, 0);
  write_file("data.abs", "S1071000112233443E\nS9030400F8\n");
  // With data, the refused memory write ends LOAD, and no completion line follows.
  EXPECT_EQ(run(load_command, "LOAD data", &ok),
            "Loading Object File \"data.abs\"\nEMU : Emulation in progress - Type \"STOP\" first.\n");
  EXPECT_EQ(ok, 0);

  force_setting = true;
  EXPECT_EQ(run(load_command, "LOAD data", &ok),
            "Loading Object File \"data.abs\"\nEMU : Emulation in progress - Type \"STOP\" first.\n"
            "Completed Loading. Start Address: SP:000400\n");
  EXPECT_EQ(ok, 0);
  force_setting = false;
  stop_pulse();
  // The bound lets a program that does not stop fail the check below instead of hanging the test.
  for (int i = 0; i < POLL_LIMIT && is_running(); ++i) {}
  ASSERT_FALSE(is_running());
  // These bytes came in with the load made while FOrce was on; the one before it was refused.
  EXPECT_EQ(memory(0x1000, 4), (Bytes{0x11, 0x22, 0x33, 0x44}));
}

}  // namespace
