/*
 * Checks the framing in both directions: raw bytes go into a MessageReader in chosen pieces and
 * the bodies it gives back are compared, and frame_message's output is compared as text and read
 * back. The table covers splits, header fields and lengths that cannot be used, along with the
 * count of what was passed over.
 */
#include "language_server/message_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::lsp {
namespace {

std::vector<std::string> bodies_of(const std::vector<std::string>& pieces, int* passed_over = nullptr) {
  MessageReader reader;
  std::vector<std::string> bodies;
  for (const std::string& piece : pieces) {
    // next() gives one body at a time, so it is called until empty after each piece; one piece can
    // complete several messages.
    reader.feed(piece);
    while (auto body = reader.next()) bodies.push_back(*body);
  }
  if (passed_over) *passed_over = reader.passed_over();
  return bodies;
}

TEST(MessageReader, TakesBodiesHoweverTheBytesArrive) {
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> bodies;
    int passed_over;
  } kCases[] = {
      {"one message", {"Content-Length: 2\r\n\r\n{}"}, {"{}"}, 0},
      {"two in one piece", {"Content-Length: 1\r\n\r\naContent-Length: 1\r\n\r\nb"}, {"a", "b"}, 0},
      {"a byte at a time", {"C", "ontent-Length: 3\r", "\n", "\r\n", "a", "bc"}, {"abc"}, 0},
      {"other header fields", {"Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length:  2 \r\n\r\nok"}, {"ok"}, 0},
      {"an empty body", {"Content-Length: 0\r\n\r\nContent-Length: 1\r\n\r\nx"}, {"", "x"}, 0},
      {"body not complete yet", {"Content-Length: 5\r\n\r\nabc"}, {}, 0},
      {"no length: passed over", {"Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\ny"}, {"y"}, 1},
      {"no number: passed over", {"Content-Length: 1x\r\n\r\nContent-Length: 1\r\n\r\ny"}, {"y"}, 1},
      {"a length too large for a size: passed over", {"Content-Length: 99999999999999999999999\r\n\r\nContent-Length: 1\r\n\r\nz"}, {"z"}, 1},
      {"a body above the limit: dropped unread",
       {"Content-Length: " + std::to_string(MessageReader::kMaxBody + 1) + "\r\n\r\nabc"}, {}, 1},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    int passed_over = 0;
    EXPECT_EQ(bodies_of(row.pieces, &passed_over), row.bodies);
    EXPECT_EQ(passed_over, row.passed_over);
  }
}

TEST(MessageReader, GivesUpAHeaderThatNeverEnds) {
  MessageReader reader;
  // Ten bytes past the limit with no empty line: the reader drops all but the last three and
  // counts one block.
  reader.feed(std::string(MessageReader::kMaxHeader + 10, 'x'));
  EXPECT_FALSE(reader.next());
  EXPECT_EQ(reader.passed_over(), 1);
  // The three bytes kept and this line end form a block without a length, which is passed over;
  // the message behind it still arrives.
  reader.feed("\r\n\r\nContent-Length: 2\r\n\r\nhi");
  std::vector<std::string> bodies;
  while (auto body = reader.next()) bodies.push_back(*body);
  EXPECT_EQ(bodies, std::vector<std::string>{"hi"});
}

TEST(FrameMessage, PutsTheLengthInBytesInFront) {
  // The accented letter is one character but two bytes, which makes the length 10 and not 9.
  EXPECT_EQ(frame_message("{\"a\":\"\xC3\xA9\"}"), "Content-Length: 10\r\n\r\n{\"a\":\"\xC3\xA9\"}");
  EXPECT_EQ(bodies_of({frame_message("x"), frame_message("")}), (std::vector<std::string>{"x", ""}));
}

}  // namespace
}  // namespace vx::lsp
