// Text reading rules and CR LF writing: the same on every host.
#include "common/text_files.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/scratch_folder_test.h"
#include "core/failure.h"

namespace vx {
namespace {

using Lines = std::vector<std::string>;

TEST_F(ScratchFolder, TextReadingRules) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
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
  std::string line(1 << 20, 'x');
  EXPECT_EQ(lines_of(line + "\r\nend"), (Lines{line, "end"}));
}

// The reading rules, written as plainly as they are stated.
Lines reference_lines(const std::string& bytes) {
  Lines lines;
  std::string line;
  bool open_line = false;  // bytes of a line without its end were read
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0x1A; ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open_line = false;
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
  auto next = [&seed](unsigned n) { seed = seed * 1103515245u + 12345u; return (seed >> 16) % n; };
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
  Lines views, copies;
  while (!input.at_end()) views.emplace_back(input.read_line_view());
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
  input.seek_byte(6);
  EXPECT_EQ(input.read_line(), "def");
  input.seek_byte(2);
  EXPECT_EQ(input.read_line(), "bc");
}

TEST_F(ScratchFolder, MissingFilesAndFoldersFailToOpen) {
  TextInput input;
  EXPECT_THROW(input.open(dir_ + "/missing.vx"), Failure);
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
  EXPECT_EQ(read(path), "one\r\ntwo-1.5 \r\n");
  TextOutput out;
  out.open_output(path);
  out.close();
  EXPECT_EQ(read(path), "");
}

// A stamp tells every later change once its times lie outside the step of
// the file system's clock around now: behind it, or ahead of it (a file
// dated in the future gets the present time at its next change).
TEST(FileStamp, SettledOutsideTheClockStepAroundNow) {
  constexpr std::int64_t kSecond = 1000000000, kNow = 1800000000 * kSecond;
  const struct {
    const char* name;
    std::int64_t modified, changed;  // relative to now, nanoseconds
    bool settled;
  } cases[] = {
      {"a minute ago", -60 * kSecond + 7, -60 * kSecond + 7, true},
      {"just written", -1000, -1000, false},
      {"changed just now, written long ago", -60 * kSecond + 7, -1000, false},
      {"whole seconds, one second ago", -kSecond, -kSecond, false},
      {"whole seconds, three seconds ago", -3 * kSecond, -3 * kSecond, true},
      {"dated years ahead", 100000000 * kSecond + 7, -60 * kSecond + 7, true},
      {"dated a moment ahead", 1000, -60 * kSecond + 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileStamp stamp;
    stamp.modified_ns = kNow + c.modified;
    stamp.changed_ns = kNow + c.changed;
    EXPECT_EQ(stamp_is_settled(stamp, kNow), c.settled);
  }
}

}  // namespace
}  // namespace vx
