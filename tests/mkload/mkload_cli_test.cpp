// End-to-end runs of the mkload program: command line, messages, exit status,
// and what happens to the files on success and on every kind of failure.
#include "mkload/converter.h"
#include "platform/files.h"
#include "tests/mkload/mkload_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

const std::string USAGE = "usage:\n mkload [-s] src [dst]\n";

// A small object file with module and symbol lines among its records.
std::string sample_input() {
  // Eight lines. The two records hold 16 bytes each at 1000 and 1010, so they adjoin and can be
  // joined across the module and symbol lines between them. The symbol lines cover three kinds of
  // name: an ordinary one that is kept, _L12 which is dropped, and LL15 which is written as #15.
  return "S00600004844521B\n" + make_srecord('1', 0x1000, byte_run(0, 16)) + "\n" +
         "$$ MAIN\n"
         "main $001000 _L12 $001010 LL15 $001020\n" +
         make_srecord('1', 0x1010, byte_run(16, 16)) + "\n" +
         "$$ UTIL\n"
         " copy $000800\n" +
         "S9031000EC\n";
}

// The 32 bytes of both sample records in one: the count field is 32 data bytes plus 2 address
// bytes plus 1 checksum byte, 35 or hex 23.
const std::string JOINED_RECORD = make_srecord('1', 0x1000, byte_run(0, 32));

// A command line that is refused must end with status 1, exactly one message on standard error,
// nothing on standard output and an untouched directory.
TEST(MkloadCommandLine, UsageAndOptionErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A lone "-s" has no source left and gets the usage text, while "-" without a letter is an
  // option error even in the place of the destination. A directory given as the source is reported
  // like a file that is missing.
  const Case cases[] = {
      {{}, USAGE},
      {{"-s"}, USAGE},
      {{"p.abs", "q.abs", "r.abs"}, USAGE},
      {{"-x", "p.abs"}, "option error\n"},
      {{"p.abs", "-"}, "option error\n"},
      {{"missing.abs"}, "cannot open file : missing.abs\n"},
      {{"-s", "missing.abs", "out.abs"}, "cannot open file : missing.abs\n"},
      {{"p.abs", "no/dir/out.abs"}, "cannot open file : no/dir/out.abs\n"},
      {{"."}, "cannot open file : .\n"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh directory, so a file left by one cannot hide in the listing of the
    // next.
    ScratchDir dir;
    write_text_file(dir.at("p.abs"), sample_input());
    ProgramRun run = run_program(dir.path, c.args);
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.err, c.err) << what;
    EXPECT_EQ(run.out, "") << what;
    // Nothing is converted and nothing left behind.
    EXPECT_EQ(read_text(dir.at("p.abs")), sample_input()) << what;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.abs"})) << what;
  }
}

// In the second case --help comes after an otherwise complete command that would rewrite p.abs in
// place; the help must win and the file must stay as it was.
TEST(MkloadCommandLine, HelpPrintsTheUsageAndSucceeds) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"-s", "p.abs", "--help"}}) {
    ScratchDir dir;
    write_text_file(dir.at("p.abs"), sample_input());
    ProgramRun run = run_program(dir.path, args);
    EXPECT_EQ(run.status, 0) << args.size();
    EXPECT_EQ(run.err, "") << args.size();
    // rfind with position 0 matches at the very start or not at all, so the text must begin with
    // the usage but may go on after it.
    EXPECT_EQ(run.out.rfind(USAGE, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("-s"), std::string::npos) << run.out;
    // Help converts nothing.
    EXPECT_EQ(read_text(dir.at("p.abs")), sample_input());
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.abs"}));
  }
}

TEST(MkloadConvert, SymbolLinesStayAmongTheRecords) {
  ScratchDir dir;
  write_text_file(dir.at("p.abs"), sample_input());
  ProgramRun run = run_program(dir.path, {"p.abs", "out.abs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // A record is held back while the next one may still extend it, but symbol lines are written at
  // once. So the record of address 1000 comes out after all the symbol lines, when S9 ends the
  // joining. The S0 line came before it and keeps its place at the top.
  EXPECT_EQ(read_text(dir.at("out.abs")),
            "S00600004844521B\n$$ MAIN\n main $001000 #15 $001020\n$$ UTIL\n copy $000800\n" + JOINED_RECORD +
                "\nS9031000EC\n");
  EXPECT_EQ(read_text(dir.at("p.abs")), sample_input());
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.abs", "p.abs"}));
}

TEST(MkloadConvert, NoDestinationRewritesInPlaceKeepingTheMode) {
  ScratchDir dir;
  write_text_file(dir.at("p.abs"), sample_input());
  // 0640 differs from the 0600 usual for temporary files and the 0644 usual for new ones, so the
  // check below shows that the mode was carried over from the source.
  chmod(dir.at("p.abs").c_str(), 0640);
  ProgramRun run = run_program(dir.path, {"p.abs"});
  EXPECT_EQ(run.status, 0);
  std::string text = read_text(dir.at("p.abs"));
  EXPECT_NE(text.find(JOINED_RECORD), std::string::npos);
  EXPECT_EQ(text.find("_L12"), std::string::npos);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.abs"}));
  struct stat st;
  ASSERT_EQ(stat(dir.at("p.abs").c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(MkloadConvert, DestinationNamingTheSourceIsAnInPlaceRewrite) {
  // The same file under another spelling must not be truncated before it
  // is read.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"p.abs", "p.abs"}, std::vector<std::string>{"p.abs", "./p.abs"},
        std::vector<std::string>{"./sub/../p.abs", "p.abs"}}) {
    ScratchDir dir;
    // The path ./sub/../p.abs resolves only if sub exists.
    mkdir(dir.at("sub").c_str(), 0700);
    write_text_file(dir.at("p.abs"), sample_input());
    ProgramRun run = run_program(dir.path, args);
    EXPECT_EQ(run.status, 0) << args[1];
    EXPECT_NE(read_text(dir.at("p.abs")).find(JOINED_RECORD), std::string::npos) << args[1];
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.abs", "sub"})) << args[1];
  }
}

TEST(MkloadConvert, InPlaceRewriteOfAFileInAnotherDirectoryAndThroughALink) {
  ScratchDir dir;
  mkdir(dir.at("obj").c_str(), 0700);
  write_text_file(dir.at("obj/p.abs"), sample_input());
  // The target is relative to the directory of the link, not to that of the test process.
  symlink("obj/p.abs", dir.at("link.abs").c_str());
  ProgramRun run = run_program(dir.path, {"link.abs"});
  EXPECT_EQ(run.status, 0);
  struct stat st;
  // lstat looks at the link itself. An in-place rewrite that renamed its output over link.abs
  // would turn the link into a plain file and leave obj/p.abs unconverted.
  ASSERT_EQ(lstat(dir.at("link.abs").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(read_text(dir.at("obj/p.abs")).find(JOINED_RECORD), std::string::npos);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"link.abs", "obj"}));
}

// Both rounds share one directory, so the second also shows that existing out.abs and out.sym are
// replaced rather than appended to.
TEST(MkloadSymbols, SeparateSymbolFileSortedByValue) {
  ScratchDir dir;
  write_text_file(dir.at("p.abs"), sample_input());
  // -S works as well as -s: only the letter after "-" counts.
  for (const char* option : {"-s", "-S"}) {
    ProgramRun run = run_program(dir.path, {option, "p.abs", "out.abs"});
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.err, "") << option;
    EXPECT_EQ(read_text(dir.at("out.abs")), "S00600004844521B\n" + JOINED_RECORD + "\nS9031000EC\n");
    // copy at 800 sorts before main at 1000, which puts UTIL ahead of MAIN although it comes
    // second in the input. The module lines lose their blank and the values are widened to eight
    // digits. #15 follows main without a second heading because it belongs to the same module.
    EXPECT_EQ(read_text(dir.at("out.sym")),
              "$$UTIL\n copy $00000800\n$$MAIN\n main $00001000\n #15 $00001020\n");
    EXPECT_EQ(read_text(dir.at("p.abs")), sample_input());
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.abs", "out.sym", "p.abs"}));
  }
}

// "$$MAIN" is a module line to the loader as well as "$$ MAIN": the sorted
// symbol file keeps each symbol in its module.
TEST(MkloadSymbols, ModuleLinesWithoutABlankKeepTheirSymbols) {
  ScratchDir dir;
  write_text_file(dir.at("p.abs"), make_srecord('1', 0x1000, byte_run(0, 16)) +
                                       "\n$$MAIN\n main $001000\n$$UTIL\n copy $000800\nS9031000EC\n");
  ProgramRun run = run_program(dir.path, {"-s", "p.abs", "out.abs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_text(dir.at("out.sym")), "$$UTIL\n copy $00000800\n$$MAIN\n main $00001000\n");
  // Without -s the module lines stay among the records.
  run = run_program(dir.path, {"p.abs", "out2.abs"});
  EXPECT_EQ(run.status, 0);
  // There is one data record and it stays pending until S9, so the module and symbol lines come
  // out ahead of it, here with "$$MAIN" spelled as in the input.
  EXPECT_EQ(read_text(dir.at("out2.abs")), "$$MAIN\n main $001000\n$$UTIL\n copy $000800\n" +
                                               make_srecord('1', 0x1000, byte_run(0, 16)) + "\nS9031000EC\n");
}

TEST(MkloadSymbols, InPlaceWithSymbolsAndNamesWithoutExtension) {
  struct Case {
    std::string src;
    std::string sym;
  };
  // The dot in d.x belongs to the directory: cutting the name at its last dot without regard to
  // the separator would give d.sym in place of d.x/prog.sym.
  for (const Case& c : {Case{"p.abs", "p.sym"}, Case{"prog", "prog.sym"}, Case{"d.x/prog", "d.x/prog.sym"}}) {
    ScratchDir dir;
    mkdir(dir.at("d.x").c_str(), 0700);
    write_text_file(dir.at(c.src), sample_input());
    ProgramRun run = run_program(dir.path, {"-s", c.src});
    EXPECT_EQ(run.status, 0) << c.src;
    EXPECT_EQ(read_text(dir.at(c.src)), "S00600004844521B\n" + JOINED_RECORD + "\nS9031000EC\n");
    // Five lines are two module lines and the three symbols copy, main and #15.
    EXPECT_EQ(split_lines(read_text(dir.at(c.sym))).size(), 5u) << c.src;
  }
}

TEST(MkloadSymbols, SymbolFileNameReplacesTheLastExtension) {
  // A dot counts as the start of an extension only after the last separator, and a backslash is a
  // separator too. "../prog" has dots but no extension, and "prog." has an empty one that is
  // replaced.
  const std::pair<const char*, const char*> cases[] = {
      {"prog.abs", "prog.sym"},     {"prog", "prog.sym"},           {"a.b.abs", "a.b.sym"},
      {"d.x/prog", "d.x/prog.sym"}, {"d.x\\prog", "d.x\\prog.sym"}, {"../prog", "../prog.sym"},
      {"prog.", "prog.sym"},
  };
  for (const auto& [object, symbols] : cases) EXPECT_EQ(symbol_file_name(object), symbols) << object;
}

TEST(MkloadSymbols, SymbolFileMayNotOverwriteInputOrOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // In the first case p.sym is source, output and symbol file at once. In the second, the symbol
  // name made from output p is the source p.sym. In the third, output out.sym and its symbol file
  // have the same name.
  const Case cases[] = {
      {{"-s", "p.sym"}, "cannot open file : p.sym\n"},
      {{"-s", "p.sym", "p"}, "cannot open file : p.sym\n"},
      {{"-s", "q.abs", "out.sym"}, "cannot open file : out.sym\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_text_file(dir.at("p.sym"), sample_input());
    write_text_file(dir.at("q.abs"), sample_input());
    ProgramRun run = run_program(dir.path, c.args);
    EXPECT_EQ(run.status, 1) << c.args[1];
    EXPECT_EQ(run.err, c.err) << c.args[1];
    // The clash has to be found before anything is opened for writing, or the source would already
    // be truncated here.
    EXPECT_EQ(read_text(dir.at("p.sym")), sample_input());
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.sym", "q.abs"})) << c.args[1];
  }
}

TEST(MkloadFailures, WriteErrorLeavesNoPartialFiles) {
  ScratchDir dir;
  std::string input;
  // The addresses are 0x20 apart but each record holds 0x10 bytes, so no two adjoin and joining
  // cannot shrink the output. A record line takes 45 bytes with its line feed, and 4000 of them
  // make 180000 bytes, well over the limit of 65536.
  for (int i = 0; i < 4000; ++i)
    input += make_srecord('2', 0x10000 + 0x20 * i, byte_run(static_cast<uint8_t>(i), 16)) + "\n" + " sym" +
             std::to_string(i) + " $" + std::to_string(0x10000 + 0x20 * i) + "\n";
  write_text_file(dir.at("p.abs"), input);
  ChildLimits small_files;
  small_files.file_size = 64 * 1024;  // the input is larger than any output may grow
  struct Case {
    std::vector<std::string> args;
  };
  // In place and with a destination, each with and without -s. The directory is shared by the four
  // runs because every run must leave it as it was.
  for (const Case& c : {Case{{"p.abs"}}, Case{{"-s", "p.abs"}}, Case{{"p.abs", "out.abs"}},
                        Case{{"-s", "p.abs", "out.abs"}}}) {
    ProgramRun run = run_program(dir.path, c.args, small_files);
    EXPECT_EQ(run.status, 1) << c.args.size();
    EXPECT_EQ(run.err, "File access error\n");
    EXPECT_EQ(read_text(dir.at("p.abs")), input);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.abs"}));
  }
  // On Linux /dev/full can be opened but each write to it fails with ENOSPC, so the error appears
  // only when output is written. This run has no size limit.
  ProgramRun full = run_program(dir.path, {"p.abs", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "File access error\n");
}

// A destination that already exists is replaced only by a complete output:
// the conversion goes into a new file beside it, renamed over it at the end.
TEST(MkloadFailures, AFailedWriteKeepsAnExistingDestination) {
  ScratchDir dir;
  std::string input;
  // As above, gaps between the records keep them from being joined, so the output must exceed the
  // limit.
  for (int i = 0; i < 4000; ++i) input += make_srecord('2', 0x10000 + 0x20 * i, byte_run(1, 16)) + "\n";
  write_text_file(dir.at("p.abs"), input);
  write_text_file(dir.at("out.abs"), "old output\n");
  ChildLimits small_files;
  small_files.file_size = 64 * 1024;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"p.abs", "out.abs"}, std::vector<std::string>{"-s", "p.abs", "out.abs"}}) {
    ProgramRun run = run_program(dir.path, args, small_files);
    EXPECT_EQ(run.status, 1) << args.size();
    EXPECT_EQ(run.err, "File access error\n");
    // Opening out.abs itself for writing would already have emptied it by the time the write
    // fails.
    EXPECT_EQ(read_text(dir.at("out.abs")), "old output\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.abs", "p.abs"}));
  }
}

// The failures root cannot meet through permission bits, injected through
// the file layer's seam, with the converter run in this process.
struct InProcessRun {
  // -1 is no exit status of a program, so a result that was not filled in stands out.
  int status = -1;
  std::string err;
};

// file_hooks is a variable of this process and would not reach a program started with execv, so
// run_mkload is called directly. The arguments are taken by value because argv must point to
// writable characters.
InProcessRun run_in_process(std::vector<std::string> args) {
  args.insert(args.begin(), "mkload");
  // The pointers are collected after the insert above, which may move the strings; args is not
  // changed from here on, so they stay valid through the call.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  InProcessRun result;
  result.status = run_mkload(static_cast<int>(argv.size()), argv.data());
  result.err = testing::internal::GetCapturedStderr();
  return result;
}

TEST(MkloadFailures, SeamFailuresKeepTheDestinationAndTheSource) {
  ScratchDir dir;
  write_text_file(dir.at("p.abs"), sample_input());
  write_text_file(dir.at("out.abs"), "old output\n");
  struct Case {
    const char* what;
    FileHooks hooks;
    std::vector<std::string> args;
    std::string err;
  };
  // The hooks mimic the system calls: they set errno and return -1. The expected message names the
  // destination and not the source, so reading the source does not go through this open hook.
  FileHooks no_new_files;
  no_new_files.open = [](const char*, int, mode_t) {
    errno = EACCES;
    return -1;
  };
  FileHooks no_rename;
  no_rename.rename = [](const char*, const char*) {
    errno = EIO;
    return -1;
  };
  // The paths are absolute because the converter runs in the directory of the test process here,
  // not in the scratch directory. In place, the message names the temporary file, since that is
  // what could not be created.
  const Case cases[] = {
      {"a directory that takes no new file",
       no_new_files,
       {dir.at("p.abs"), dir.at("out.abs")},
       "cannot open file : " + dir.at("out.abs") + "\n"},
      {"in place", no_new_files, {dir.at("p.abs")}, "cannot open file : tempfile.tmp\n"},
      {"a failed rename", no_rename, {dir.at("p.abs"), dir.at("out.abs")}, "File access error\n"},
      {"a failed rename in place", no_rename, {dir.at("p.abs")}, "File access error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    file_hooks = c.hooks;
    const InProcessRun run = run_in_process(c.args);
    // The hooks are global, so they are cleared before any check runs; otherwise a check or a
    // later test would work with a failing file layer.
    file_hooks = FileHooks{};
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(read_text(dir.at("out.abs")), "old output\n");
    EXPECT_EQ(read_text(dir.at("p.abs")), sample_input());
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.abs", "p.abs"}));
  }
  // Without a failure the destination is replaced, keeping its mode.
  ASSERT_EQ(chmod(dir.at("out.abs").c_str(), 0640), 0);
  // With default hooks the same command succeeds, which shows that the failures above came from
  // the hooks and not from the setup.
  const InProcessRun run = run_in_process({dir.at("p.abs"), dir.at("out.abs")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(read_text(dir.at("out.abs")).find(JOINED_RECORD), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(dir.at("out.abs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.abs", "p.abs"}));
}

// A failure while sorting comes after the conversion and gives status 2, whereas a failure of the
// conversion itself gives 1.
TEST(MkloadFailures, FailedSortKeepsTheInputWithItsSymbols) {
  // Few descriptors: enough to convert, too few for the sort to merge runs.
  ScratchDir dir;
  std::string input = make_srecord('1', 0x1000, byte_run(0, 16)) + "\n";
  // The values fall from 5000 to 3001 in input order, so the symbols arrive in reverse and have to
  // be sorted.
  for (int i = 0; i < 2000; ++i) input += " s" + std::to_string(i) + " $" + std::to_string(5000 - i) + "\n";
  write_text_file(dir.at("p.abs"), input);
  ChildLimits few_files;
  // A limit of 9 allows descriptors 0 to 8. Three of them are the standard streams, which leaves
  // at most six for the program.
  few_files.open_files = 9;
  ProgramRun run = run_program(dir.path, {"-s", "p.abs"}, few_files);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "File not open\n");
  // In place, the input is the one file that holds the symbols, so it must not be replaced until
  // the symbol file is complete.
  EXPECT_EQ(read_text(dir.at("p.abs")), input);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.abs"}));

  // With a destination the object output is complete and kept.
  run = run_program(dir.path, {"-s", "p.abs", "out.abs"}, few_files);
  EXPECT_EQ(run.status, 2);
  // The object output has no symbol lines. Keeping it loses nothing, because p.abs still has them,
  // and no out.sym is left.
  EXPECT_EQ(read_text(dir.at("out.abs")), make_srecord('1', 0x1000, byte_run(0, 16)) + "\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.abs", "p.abs"}));
}

TEST(MkloadFailures, SymbolFileThatCannotBeOpened) {
  ScratchDir dir;
  write_text_file(dir.at("p.abs"), sample_input());
  // A directory cannot be opened for writing as a file, whatever the rights of the user, so this
  // works for root too.
  mkdir(dir.at("p.sym").c_str(), 0700);  // in the way of the symbol file
  ProgramRun run = run_program(dir.path, {"-s", "p.abs"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "File not found\n");
  // The symbols would be gone from both files if the source had been replaced before the symbol
  // file was opened.
  EXPECT_EQ(read_text(dir.at("p.abs")), sample_input());
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.abs", "p.sym"}));
}

TEST(MkloadFailures, SymbolFileThatCannotBeWrittenFully) {
  // The name store of the sort (32 bytes a symbol) outgrows the file size
  // limit while the object output and the collected symbol lines stay below.
  ScratchDir dir;
  std::string input = make_srecord('1', 0x1000, byte_run(0, 16)) + "\n";
  for (int i = 0; i < 2000; ++i) input += " s" + std::to_string(i) + " $" + std::to_string(5000 - i) + "\n";
  write_text_file(dir.at("p.abs"), input);
  ChildLimits limits;
  // 2000 symbols of 32 bytes make 64000 bytes, over the limit of 49152. The input lines have at
  // most 13 bytes each, 26000 together, and the object output is a single record.
  limits.file_size = 48 * 1024;
  ProgramRun run = run_program(dir.path, {"-s", "p.abs"}, limits);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "File access error\n");
  EXPECT_EQ(read_text(dir.at("p.abs")), input);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.abs"}));
}

// The in-place conversion reports its work file as tempfile.tmp, but a user's file of that name
// must be neither overwritten nor removed.
TEST(MkloadFailures, FilesWithTheTemporaryNamesAreLeftAlone) {
  ScratchDir dir;
  write_text_file(dir.at("p.abs"), sample_input());
  write_text_file(dir.at("tempfile.tmp"), "mine\n");
  write_text_file(dir.at("tempfile.sym"), "also mine\n");
  ProgramRun run = run_program(dir.path, {"-s", "p.abs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_text(dir.at("tempfile.tmp")), "mine\n");
  EXPECT_EQ(read_text(dir.at("tempfile.sym")), "also mine\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.abs", "p.sym", "tempfile.sym", "tempfile.tmp"}));
}

TEST(MkloadBadInput, BinaryGarbageNeitherCrashesNorOverrunsLines) {
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  uint32_t seed = 4242;
  std::string garbage;
  for (int i = 0; i < 200000; ++i) {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The character comes
    // from bits 16 to 23 and the choice below from bits 8 to 11, so the two use different bits.
    seed = seed * 1103515245u + 12345u;
    char c = static_cast<char>(seed >> 16);
    // Enough line feeds, blanks and record marks to reach every path.
    switch ((seed >> 8) % 16) {
      case 0: c = '\n'; break;
      case 1: c = ' '; break;
      case 2: c = 'S'; break;
      case 3: c = '$'; break;
      default: break;
    }
    garbage += c;
  }
  // "-n" is not passed to the program: it stands for the run without an option, since the test
  // below adds the option for the letter s alone.
  for (const char* option : {"-s", "-n"}) {
    ScratchDir dir;
    write_text_file(dir.at("g.abs"), garbage);
    std::vector<std::string> args = {"g.abs", "out.abs"};
    if (option[1] == 's') args.insert(args.begin(), option);
    ProgramRun run = run_program(dir.path, args);
    EXPECT_EQ(run.status, 0) << run.err;
    // Every line written fits the loader's 1024 characters.
    for (const std::string& line : split_lines(read_text(dir.at("out.abs")))) ASSERT_LE(line.size(), 1024u);
    EXPECT_EQ(read_text(dir.at("g.abs")), garbage);
  }
  // A line longer than any record in the garbage stops the conversion.
  ScratchDir dir;
  // The line feed in front ends whatever partial line the garbage stops in, so the long line
  // stands by itself with 3000 characters.
  const std::string with_long_line = garbage + "\n" + std::string(3000, 'S') + "\n";
  write_text_file(dir.at("g.abs"), with_long_line);
  ProgramRun run = run_program(dir.path, {"g.abs"});
  EXPECT_EQ(run.status, 1);
  // The line number depends on how many line feeds the garbage holds, so the message is compared
  // up to that point only.
  EXPECT_EQ(run.err.rfind("line too long : g.abs, line ", 0), 0u) << run.err;
  EXPECT_EQ(read_text(dir.at("g.abs")), with_long_line);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"g.abs"}));
}

// A line longer than the loader reads is reported with its number and ends
// the run: nothing is converted, the input stays, nothing is left behind.
TEST(MkloadBadInput, ALineLongerThanAnyRecordStopsTheConversion) {
  struct Case {
    const char* what;
    std::string line;
  };
  // The first three lines have 1025 characters before the line end: "S1" and 1023 zeros, or 5 +
  // 1019 + 1. The symbol line ends in a digit because trailing blanks are removed and would not
  // count. The last one is 1020 + 4 = 1024 characters as read and becomes too long by the blank
  // put before it.
  const Case cases[] = {
      {"record", "S1" + std::string(1023, '0')},
      {"symbol line", " name" + std::string(1019, ' ') + "1"},
      {"record with CR LF", "S1" + std::string(1023, '0') + "\r"},
      // One pair of 1024 characters: with the blank the loader needs before
      // the name it would be 1025 long.
      {"converted symbol line", std::string(1020, 'n') + " $12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"p.abs"}, std::vector<std::string>{"-s", "p.abs"},
          std::vector<std::string>{"p.abs", "out.abs"}}) {
      ScratchDir dir;
      // The sample has eight lines, so the long line is the ninth, as the message must say.
      const std::string input = sample_input() + c.line + "\n" + "S9031000EC\n";
      write_text_file(dir.at("p.abs"), input);
      ProgramRun run = run_program(dir.path, args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "line too long : p.abs, line 9\n");
      EXPECT_EQ(read_text(dir.at("p.abs")), input);
      EXPECT_EQ(dir.entries(), (std::vector<std::string>{"p.abs"}));
    }
  }
}

TEST(MkloadBadInput, MixedFaultsPassThroughForTheLoaderToJudge) {
  ScratchDir dir;
  std::string good1 = make_srecord('1', 0x1000, byte_run(0, 16));
  std::string good2 = make_srecord('1', 0x1010, byte_run(16, 16));
  // The checksum is replaced by 00, or by 01 if it was 00 already, so it is wrong in either case.
  // Here good2 ends in 54 and gets 00.
  std::string bad_sum =
      good2.substr(0, good2.size() - 2) + (good2.substr(good2.size() - 2) == "00" ? "01" : "00");
  std::string input = good1 + "\r\n" +              // DOS line end
                      good2.substr(0, 41) + "\n" +  // one character short
                      bad_sum + "\n" + good2 + "  \n" + "S9030000FC\n";
  write_text_file(dir.at("p.abs"), input);
  ProgramRun run = run_program(dir.path, {"p.abs", "out.abs"});
  EXPECT_EQ(run.status, 0);
  // good1 and good2 adjoin but are not joined: the faulty lines between them are copied unchanged
  // and in order, which forces good1 out first. The carriage return and the trailing blanks are
  // gone.
  EXPECT_EQ(read_text(dir.at("out.abs")),
            good1 + "\n" + good2.substr(0, 41) + "\n" + bad_sum + "\n" + good2 + "\nS9030000FC\n");
}

TEST(MkloadBadInput, LongestRecordsAndIntelLinesAreNotLost) {
  // Records with byte count FF are 514 characters long (S3) or 510 (S1
  // with 252 bytes is 514 as well); Intel hex lines are no symbol lines.
  ScratchDir dir;
  std::string s3 = make_srecord('3', 0x20000, byte_run(0, 250));
  std::string s1 = make_srecord('1', 0x3000, byte_run(7, 252));
  ASSERT_EQ(s3.size(), 514u);
  ASSERT_EQ(s1.size(), 514u);
  std::string intel = ":0400000001020304F2\n:00000001FF";
  // An Intel record of 255 data bytes is 521 characters long.
  std::string intel255 = ":FF000000";
  // An Intel checksum covers the length, address, type and data bytes. The sum starts at FF for
  // the length; address and type are zero and add nothing.
  uint32_t sum = 0xFF;
  for (int i = 0; i < 255; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", i);
    intel255 += pair;
    sum += static_cast<uint32_t>(i);
  }
  char checksum[3];
  // This is the two's complement of the low byte. The sum is 255 + 32385 = 32640, hex 7F80, so the
  // checksum is 80. The outer mask turns 100 into 00 when the low byte is zero.
  std::snprintf(checksum, sizeof checksum, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  intel255 += checksum;
  ASSERT_EQ(intel255.size(), 521u);
  // A symbol line of 600 characters is read whole too.
  const std::string long_name(600, 'x');
  write_text_file(dir.at("p.abs"),
                  s3 + "\n" + intel + "\n" + intel255 + "\n" + s1 + "\n" + long_name + " $1\n");
  ProgramRun run = run_program(dir.path, {"p.abs"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The ten bytes past the first 240 stay pending across the Intel lines.
  EXPECT_EQ(read_text(dir.at("p.abs")), make_srecord('2', 0x20000, byte_run(0, 240)) + "\n" + intel + "\n" +
                                            intel255 + "\n" + make_srecord('2', 0x200F0, byte_run(240, 10)) +
                                            "\n" + make_srecord('1', 0x3000, byte_run(7, 240)) + "\n " +
                                            long_name + " $1\n" +
                                            make_srecord('1', 0x30F0, byte_run(247, 12)) + "\n");
}

TEST(MkloadBadInput, MillionLineSymbolFile) {
  ScratchDir dir;
  std::string input = make_srecord('1', 0x400, byte_run(0, 16)) + "\n$$ BIG\n";
  input.reserve(24 * 1000000);
  const uint32_t n = 1000000;
  // The value falls by 17 or 14 at every step, from F42400 for n0 down to 10 for n999999, so the
  // input is in reverse order from end to end.
  for (uint32_t i = 0; i < n; ++i) {
    // Values descending in blocks, with duplicates: every batch needs sorting.
    uint32_t value = (n - i) * 16 - (i % 3);
    char buf[40];
    std::snprintf(buf, sizeof buf, "n%u $%X\n", i, value);
    input += buf;
  }
  write_text_file(dir.at("big.abs"), input);
  ProgramRun run = run_program(dir.path, {"-s", "big.abs", "out.abs"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = split_lines(read_text(dir.at("out.sym")));
  ASSERT_EQ(lines.size(), n + 1);
  EXPECT_EQ(lines[0], "$$BIG");
  uint32_t previous = 0;
  // There are n symbol lines, and each must carry a number below n that was not seen before, so
  // together the checks show that no symbol was lost or doubled.
  std::vector<bool> seen(n, false);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    size_t dollar = l.find(" $");
    ASSERT_EQ(l[0], ' ');
    ASSERT_EQ(l[1], 'n');
    ASSERT_NE(dollar, std::string::npos);
    uint32_t number = static_cast<uint32_t>(std::stoul(l.substr(2, dollar - 2)));
    uint32_t value = static_cast<uint32_t>(std::stoul(l.substr(dollar + 2), nullptr, 16));
    ASSERT_LT(number, n);
    ASSERT_FALSE(seen[number]);
    seen[number] = true;
    // The value is worked out again from the number in the name, which shows that the sort kept
    // each name with its own value.
    ASSERT_EQ(value, (n - number) * 16 - (number % 3)) << l;
    ASSERT_GE(value, previous) << l;
    previous = value;
  }
  EXPECT_EQ(read_text(dir.at("out.abs")), make_srecord('1', 0x400, byte_run(0, 16)) + "\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"big.abs", "out.abs", "out.sym"}));
}

TEST(MkloadBadInput, NamesOf200Characters) {
  ScratchDir dir;
  std::string name(200, 'x');
  // The symbol line starts in the first column, so both outputs must add the blank before the
  // name.
  write_text_file(dir.at("p.abs"), "$$ " + std::string(200, 'M') + "\n" + name + " $1234\n");
  ProgramRun run = run_program(dir.path, {"p.abs", "keep.abs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_text(dir.at("keep.abs")), "$$ " + std::string(200, 'M') + "\n " + name + " $1234\n");
  run = run_program(dir.path, {"-s", "p.abs", "cut.abs"});
  EXPECT_EQ(run.status, 0);
  // The symbol file keeps the first 31 characters of a module or symbol name, while the run
  // without -s above passes all 200 through.
  EXPECT_EQ(read_text(dir.at("cut.sym")),
            "$$" + std::string(31, 'M') + "\n " + std::string(31, 'x') + " $00001234\n");
}

}  // namespace
