// Text reading rules, CR LF writing, the command tail, case-blind names.
#include "common/shell_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "common/failure.h"

namespace vx {
namespace {

// Checks reading, writing, name lookup, stamps, the command tail and program starts against real
// files on a POSIX host. The fixture gives a test its own temporary folder: SetUp makes it before
// the test body and TearDown removes it with its contents. The write and read helpers move raw
// bytes through the standard streams, so what a test expects never passes through the class it
// checks. lines_of joins write to TextInput and collects the lines. The tail tests need no folder,
// and the interpreter test makes its own.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so this has to be a writable array, and dir_ can be
    // taken from it only after the call.
    char pattern[] = "/tmp/vx_files_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    // The stream is a temporary that ends with this statement, so the bytes are in the file before
    // the path is returned. A folder inside `name` must exist already.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> lines_of(const std::string& bytes) {
    TextInput input;
    input.open(write("lines.txt", bytes));
    std::vector<std::string> lines;
    while (!input.at_end()) lines.push_back(input.read_line());
    return lines;
  }
  std::string dir_;
};

using Lines = std::vector<std::string>;

TEST_F(ScratchFolder, TextReadingRules) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // The length 7 counts the literal's own terminator, so two NUL bytes follow the LF: both are
  // dropped, yet they still make a last, empty line. In "a\r\r\nb" the first CR ends "a" and the
  // second, with its LF, ends an empty line. The literals are split after \x1A because a hex
  // escape would take the following "c" or "abc" as further digits.
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // a last line without its end is still read
      {"a\nb\n", {"a", "b"}},  // LF alone ends a line on this host
      {"a\rb\r", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {std::string("a\0b\r\n\0", 7), {"ab", ""}},
      {"a\r\nb\x1A" "c\r\nd", {"a", "b"}},  // 0x1A ends the file
      {"\x1A" "abc", {}},
      {"  x  \r\n", {"  x  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(lines_of(c.bytes), c.lines);
  }
}

TEST_F(ScratchFolder, LongLinesAreReadWhole) {
  // 1 << 20 is 1048576 bytes, 16 times TextInput's 64 KiB buffer, so the line can never lie whole
  // in it. Reading "end" afterwards shows that no byte was lost or repeated.
  std::string line(1 << 20, 'x');
  EXPECT_EQ(lines_of(line + "\r\nend"), (Lines{line, "end"}));
}

// The reading rules, written as plainly as they are stated.
Lines reference_lines(const std::string& bytes) {
  Lines lines;
  std::string line;
  // Kept apart from line.empty(): a remainder of NUL bytes alone leaves `line` empty but still
  // counts as a line.
  bool open_line = false;  // bytes of a line without its end were read
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0x1A; ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open_line = false;
      // Only an LF directly behind the CR is skipped, so "\r\r\n" gives two line ends.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      open_line = true;
      if (c != 0) line.push_back(c);
    }
  }
  if (open_line) lines.push_back(line);
  return lines;
}

// Lines of every length with every kind of end, NUL bytes among them, over
// several buffer fills: each end and each NUL falls on a buffer's edge
// somewhere.
TEST_F(ScratchFolder, ReadingAcrossBufferEdges) {
  std::string bytes;
  unsigned seed = 7;
  // The fixed seed and the defined wraparound of unsigned arithmetic give the same file on every
  // run. The upper bits are used because the low bits of such a generator repeat after short
  // periods.
  auto next = [&seed](unsigned n) { seed = seed * 1103515245u + 12345u; return (seed >> 16) % n; };
  // 600000 bytes are a little over nine fills of the 64 KiB buffer.
  while (bytes.size() < 600000) {
    const unsigned length = next(300);
    for (unsigned i = 0; i < length; ++i) bytes.push_back(next(40) == 0 ? '\0' : static_cast<char>('a' + next(26)));
    const char* ends[] = {"\r\n", "\n", "\r", "\r\r\n"};
    bytes += ends[next(4)];
  }
  bytes += "last line";
  const Lines expected = reference_lines(bytes);
  const std::string path = write("edges.txt", bytes);
  TextInput input;
  input.open(path);
  // emplace_back copies each view into a string at once, as the next read makes the view invalid.
  Lines views, copies;
  while (!input.at_end()) views.emplace_back(input.read_line_view());
  // Going back must also undo the end state reached by the first pass.
  input.seek_byte(1);
  while (!input.at_end()) copies.push_back(input.read_line());
  EXPECT_EQ(views, expected);
  EXPECT_EQ(copies, expected);
}

TEST_F(ScratchFolder, ReadingPastTheEndFails) {
  TextInput input;
  input.open(write("one.txt", "only"));
  EXPECT_EQ(input.read_line(), "only");
  EXPECT_TRUE(input.at_end());
  EXPECT_THROW(input.read_line(), Failure);
}

TEST_F(ScratchFolder, SeekByteCountsFromOne) {
  TextInput input;
  input.open(write("seek.txt", "abc\r\ndef\r\n"));
  // "abc" and CR LF take bytes 1 to 5, so byte 6 is the "d".
  input.seek_byte(6);
  EXPECT_EQ(input.read_line(), "def");
  input.seek_byte(2);
  EXPECT_EQ(input.read_line(), "bc");
}

TEST_F(ScratchFolder, MissingFilesAndFoldersFailToOpen) {
  TextInput input;
  EXPECT_THROW(input.open(dir_ + "/missing.vx"), Failure);
  // POSIX lets a folder be opened for reading, so open has to refuse it by a check of its own.
  EXPECT_THROW(input.open(dir_), Failure);
  EXPECT_THROW(delete_file(dir_ + "/missing.vx"), Failure);
}

TEST_F(ScratchFolder, WritingUsesCrLf) {
  std::string path = dir_ + "/out.txt";
  {
    TextOutput out;
    out.open_append(path);
    out.write_line("one");
    out.write_text("two");
    out.write_number(-1.5f);
    out.close();
  }
  {
    TextOutput out;
    out.open_append(path);
    out.write_line("");
    out.close();
  }
  // The first opening leaves its last line without an end, since write_number adds only a blank.
  // The empty write_line of the second opening supplies the CR LF.
  EXPECT_EQ(read(path), "one\r\ntwo-1.5 \r\n");
  TextOutput out;
  out.open_output(path);
  out.close();
  EXPECT_EQ(read(path), "");
}

TEST_F(ScratchFolder, WriteFailuresAreReported) {
  TextOutput full;
  full.open_append("/dev/full");
  full.write_line("x");
  // The line only goes into the 256 KiB buffer, so the full device is first noticed when close
  // writes it out.
  EXPECT_THROW(full.close(), Failure);
  if (::geteuid() != 0) {  // root writes into read-only folders anyway
    ::chmod(dir_.c_str(), 0555);
    // The folder's mode is restored afterwards so that TearDown can delete its contents.
    TextOutput out;
    EXPECT_THROW(out.open_append(dir_ + "/new.txt"), Failure);
    ::chmod(dir_.c_str(), 0755);
  }
}

TEST_F(ScratchFolder, NamesAreFoundCaseBlind) {
  ::mkdir((dir_ + "/Sub").c_str(), 0755);
  write("Sub/Hello.VX", "x");
  EXPECT_EQ(resolve_name(dir_ + "/SUB/HELLO.VX"), dir_ + "/Sub/Hello.VX");
  EXPECT_EQ(resolve_name(dir_ + "/sub/hello.vx"), dir_ + "/Sub/Hello.VX");
  // One component without a match leaves the whole name alone: "sub" is not corrected either.
  EXPECT_EQ(resolve_name(dir_ + "/sub/other.vx"), dir_ + "/sub/other.vx");  // nothing matches
  EXPECT_EQ(resolve_name(dir_ + "/sub/NEW.COC", true), dir_ + "/Sub/NEW.COC");
  TextInput input;
  input.open(dir_ + "/SUB/hello.vx");
  EXPECT_EQ(input.read_line(), "x");
  delete_file(dir_ + "/sub/HELLO.vx");
  EXPECT_NE(::access((dir_ + "/Sub/Hello.VX").c_str(), F_OK), 0);
}

TEST_F(ScratchFolder, SeveralMatchesTakeTheFirstInByteOrder) {
  write("b.vx", "lower");
  write("B.VX", "upper");
  // "b.Vx" is neither file's exact name, so byte order decides: "B" (0x42) comes before "b"
  // (0x62).
  EXPECT_EQ(resolve_name(dir_ + "/b.Vx"), dir_ + "/B.VX");
}

TEST_F(ScratchFolder, OfSeveralMatchesTheTypedSpellingWins) {
  ::mkdir((dir_ + "/Sub").c_str(), 0755);
  ::mkdir((dir_ + "/SUB").c_str(), 0755);
  write("Sub/b.vx", "lower");
  write("Sub/B.VX", "upper");
  write("SUB/b.vx", "other folder");
  // The interpreter opens the raised command tail; the typed tail decides.
  EXPECT_EQ(resolve_name(dir_ + "/sub/B.Vx", false, "Sub/b.vx"), dir_ + "/Sub/b.vx");
  EXPECT_EQ(resolve_name(dir_ + "/sub/b.VX", false, "Sub/B.VX"), dir_ + "/Sub/B.VX");
  // "SUB" precedes "Sub" because "U" (0x55) is below "u" (0x75).
  EXPECT_EQ(resolve_name(dir_ + "/sub/b.VX"), dir_ + "/SUB/b.vx");  // first in byte order
  // The typed text picks the folder here, while the new file's name stays as given.
  EXPECT_EQ(resolve_name(dir_ + "/sub/new.coc", true, "Sub/b.vx"), dir_ + "/Sub/new.coc");
  TextInput input;
  input.open(dir_ + "/sub/b.VX", "Sub/B.VX");
  EXPECT_EQ(input.read_line(), "upper");
  TextOutput output;
  output.open_output(dir_ + "/sub/NEW.TXT", "Sub/b.vx");
  output.close();
  EXPECT_EQ(::access((dir_ + "/Sub/NEW.TXT").c_str(), F_OK), 0);
  delete_file(dir_ + "/sub/B.vX", "Sub/b.vx");
  EXPECT_NE(::access((dir_ + "/Sub/b.vx").c_str(), F_OK), 0);
  EXPECT_EQ(::access((dir_ + "/Sub/B.VX").c_str(), F_OK), 0);
}

TEST_F(ScratchFolder, StampsTellChangedFiles) {
  write("a.vx", "one");
  FileStamp before, after;
  ASSERT_TRUE(file_stamp(dir_ + "/a.vx", before));
  ASSERT_TRUE(file_stamp(dir_ + "/a.vx", after));
  EXPECT_EQ(before, after);
  // 12 bytes instead of 3, so the stamps differ even if the clock's step gives both writes the
  // same time.
  write("a.vx", "two and more");  // another size
  ASSERT_TRUE(file_stamp(dir_ + "/a.vx", after));
  EXPECT_NE(before, after);
  write("b.vx", "one");
  ASSERT_TRUE(file_stamp(dir_ + "/b.vx", after));
  // Both files exist at once in one folder, so they cannot share an inode number.
  EXPECT_NE(before.inode, after.inode);
  EXPECT_FALSE(file_stamp(dir_ + "/missing.vx", after));
  EXPECT_FALSE(entry_exists(dir_ + "/missing.vx"));
  ::symlink("nowhere", (dir_ + "/dangling").c_str());
  // The link itself counts as the entry; following it to its target would find nothing.
  EXPECT_TRUE(entry_exists(dir_ + "/dangling"));
}

TEST(CommandTail, JoinsTrimsAndRaises) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  };
  const Case cases[] = {
      {{}, ""},
      {{"   my.vx "}, "MY.VX "},  // the trailing blank stays
      {{"demo.vx", "now"}, "DEMO.VX NOW"},
      {{"a\rb"}, "A"},
      {{"Grün.vx"}, "GRüN.VX"},  // only a to z are raised
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The first entry stands for the program's name, which must not appear in the tail.
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(command_tail(static_cast<int>(argv.size()), argv.data()), c.tail);
  }
}

TEST(CommandTail, TypedKeepsTheLetters) {
  const struct {
    std::vector<std::string> args;
    std::string typed;
  } cases[] = {
      {{}, ""},
      {{"   My.vx "}, "My.vx"},
      {{"Demo.vx", "Now"}, "Demo.vx Now"},
      {{"a\rB"}, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(typed_tail(static_cast<int>(argv.size()), argv.data()), c.typed);
  }
}

// The input names of vxc and bat2vx ("None" when blank) and the COC name of
// vxlk (blank: the linker asks).
TEST(CommandTail, FileNameFromTail) {
  // Blanks inside a name stay, and the "None" fallback comes back as given, not lowered.
  const struct {
    std::string tail;
    std::string if_blank;
    std::string name;
  } cases[] = {
      {"HELLO.VX", "None", "hello.vx"},
      {"  PROG.VX  ", "None", "prog.vx"},
      {"MY PROG.VX", "None", "my prog.vx"},
      {"", "None", "None"},
      {"   ", "None", "None"},
      {"  BATCH.BAT  ", "None", "batch.bat"},
      {"MY FILE;X.BAT", "None", "my file;x.bat"},
      {"\xC9T\xC9.BAT", "None", "\xC9t\xC9.bat"},  // only ASCII letters are lowered
      {" HELLO.COC ", "", "hello.coc"},
      {"  ", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tail: \"" + c.tail + "\"");
    EXPECT_EQ(file_name_from_tail(c.tail, c.if_blank), c.name);
  }
}

TEST(Shell, RunsThroughTheCommandInterpreter) {
  char pattern[] = "/tmp/vx_shell_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string marker = std::string(pattern) + "/ran";
  ::unsetenv("COMSPEC");
  // shell_run reports no outcome, so the marker file is the proof that the command ran.
  shell_run("echo ok > '" + marker + "'");
  EXPECT_EQ(::access(marker.c_str(), F_OK), 0);
  ::setenv("COMSPEC", "/nonexistent/shell", 1);
  // "true" would succeed in a working shell, so the throw can only come from starting the
  // interpreter.
  EXPECT_THROW(shell_run("true"), Failure);
  ::unsetenv("COMSPEC");
  // "sh" has no directory part and is found on PATH; "exit 3" reaches it as one argument.
  EXPECT_EQ(start_program("sh", {"-c", "exit 3"}), 3);
  EXPECT_THROW(start_program("/nonexistent/program", {}), Failure);
  std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

}  // namespace
}  // namespace vx
