// Tests of the .coc format: substitution table, writer bytes, group reader
// and a round trip through both. No files: the writer writes to StringOutput.
#include "language/coc_format.h"
#include "language/coc_test_bytes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {
namespace {

using Take = GroupReader::Take;

using coc_test_bytes::kEndLine;
using coc_test_bytes::kGroupLine;
using coc_test_bytes::kHeader;

// Joins `times` copies of `piece`; zero or a negative count gives an empty string.
std::string repeat(std::string_view piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result.append(piece);
  return result;
}

// {==== Substitution ====

enum class CharClass { kLower, kUpper, kDigit, kMark, kBlank, kNone };

// States the covered characters a second time, apart from the table under test, so that a wrong
// table entry shows. The parameter is unsigned char, so bytes from 0x80 up compare as 128 to 255,
// whatever the sign of plain char, and end in kNone.
CharClass class_of(unsigned char c) {
  if (c >= 'a' && c <= 'z') return CharClass::kLower;
  if (c >= 'A' && c <= 'Z') return CharClass::kUpper;
  if (c >= '0' && c <= '9') return CharClass::kDigit;
  // The view's length leaves out the literal's closing NUL, so byte 0 is not found here and ends
  // in kNone.
  if (std::string_view("\"~:-._").find(static_cast<char>(c)) != std::string_view::npos)
    return CharClass::kMark;
  if (c == ' ') return CharClass::kBlank;
  return CharClass::kNone;
}

// Checked while compiling: the two lines also hold substitute(char) to being usable in constant
// expressions, and a breach stops the build before a test runs.
static_assert(substitute(' ') == ' ');
static_assert(substitute(substitute('q')) == 'q');

TEST(CocSubstitution, CoversExactlyTheSixtyNineCharacters) {
  int covered = 0;
  // The counter is an int because an unsigned char could never reach 256 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte)
    if (class_of(static_cast<unsigned char>(byte)) != CharClass::kNone) ++covered;
  // 26 small letters, 26 capitals, 10 digits, 6 marks and the blank make 69.
  EXPECT_EQ(covered, 69);
  EXPECT_EQ(kSubstitutionPlain.size(), 69u);
}

TEST(CocSubstitution, EveryCoveredCharacterHasAPartnerOfItsClass) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<unsigned char>(byte);
    const CharClass cls = class_of(c);
    // The blank is its own partner, so the inequality below would fail for it; BlankMapsToItself
    // takes that case.
    if (cls == CharClass::kNone || cls == CharClass::kBlank) continue;
    SCOPED_TRACE(std::string("character ") + static_cast<char>(c));
    const auto partner = static_cast<unsigned char>(substitute(static_cast<char>(c)));
    // The three checks together demand pairs within a class: 'q' gives 'd', which differs from it,
    // is a small letter too and gives 'q' again. Shifting letters by one place would pass the
    // first two checks and fail the last.
    EXPECT_NE(partner, c);
    EXPECT_EQ(class_of(partner), cls);
    EXPECT_EQ(static_cast<unsigned char>(substitute(static_cast<char>(partner))), c);
  }
}

TEST(CocSubstitution, BlankMapsToItself) { EXPECT_EQ(substitute(' '), ' '); }

TEST(CocSubstitution, UncoveredBytesPassUnchanged) {
  // Those the format names, then every other byte outside the 69.
  for (char c : std::string_view("[]'=,+*/%#\x01\x02\x1B\r\n\t\x7F\x80\xB8\xFF"))
    EXPECT_EQ(substitute(c), c) << "byte " << static_cast<int>(static_cast<unsigned char>(c));
  // Tested apart because the string_view above ends its literal at the first NUL and could not
  // hold this byte.
  EXPECT_EQ(substitute('\0'), '\0');
  for (int byte = 0; byte < 256; ++byte) {
    if (class_of(static_cast<unsigned char>(byte)) == CharClass::kNone) {
      EXPECT_EQ(substitute(static_cast<char>(byte)), static_cast<char>(byte)) << "byte " << byte;
    }
  }
}

// A condition record has no 0x01 of its own, so the next record's opcode directly follows its text
// and is decoded along with it. An opcode that had a partner in the table would come out as
// another byte.
TEST(CocSubstitution, OpcodesAndStructuralBytesAreNotCovered) {
  // The guarded record's opcode passes through the condition's substitution.
  for (const StatementInfo& info : kStatements)
    EXPECT_EQ(class_of(info.opcode), CharClass::kNone) << info.keyword;
  // The record terminator, the end marker, the group marker and the percent sign of a label line:
  // the reader looks for them in the bytes as stored, before decoding, so substitution must
  // neither change nor produce them.
  for (unsigned char c : {0x01, 0x02, 0x1B, 0x25}) EXPECT_EQ(class_of(c), CharClass::kNone);
}

TEST(CocSubstitution, TwiceRestoresAllBytes) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  EXPECT_EQ(substitute(substitute(all)), all);
  // The in-place form is held to the same result as the copying one over the same 256 bytes, NUL
  // included.
  std::string copy = all;
  substitute_in_place(copy);
  EXPECT_EQ(copy, substitute(all));
  substitute_in_place(copy);
  EXPECT_EQ(copy, all);
}

TEST(CocSubstitution, Texts) {
  // "a\x01" "b" is split because a hex escape takes in as many hex digits as follow: "\x01b" would
  // be the single byte 0x1B. Splits further down, as before "ABG" or "bhg", keep an escape apart
  // from the next letter in the same way.
  const struct {
    std::string_view plain, substituted;
  } kCases[] = {
      {"", ""},
      {" hi", " uv"},
      {"[name]", "[anzr]"},
      {"Hello World  ", "Uryyb Jbeyq  "},   // trailing blanks stay blanks
      {"0123456789", "9876543210"},
      {"\"~:-._", "~\"-:_."},
      {"[a]='x'+[B]", "[n]='k'+[O]"},
      {"a\x01" "b", "n\x01" "o"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(std::string(row.plain));
    EXPECT_EQ(substitute(row.plain), row.substituted);
    // One function both encodes and decodes, so each row must hold in the other direction as well.
    EXPECT_EQ(substitute(row.substituted), row.plain);
  }
}

// }====

// {==== Writer ====

TEST(CocWriter, Header) {
  StringOutput out;
  CocWriter writer(out);
  writer.write_header();
  EXPECT_EQ(out.bytes(), kHeader);
}

TEST(CocWriter, EmptyProgram) {
  StringOutput out;
  CocWriter writer(out);
  writer.write_header();
  writer.write_end_marker();
  EXPECT_EQ(out.bytes(), kHeader + "\x02\x01\r\n");
  // The end marker is no counted record, so the counter is still 0 after it.
  EXPECT_EQ(writer.record_counter(), 0);
}

// "%" and the number.
std::string label_line(int i) {
  std::string line = std::to_string(i);
  line.insert(line.begin(), '%');
  return line;
}

// Writes `count` label records %1, %2, ... and the end marker.
std::string labels_program(int count, int* counter = nullptr) {
  StringOutput out;
  CocWriter writer(out);
  writer.write_header();
  for (int i = 1; i <= count; ++i) writer.write_label_record(label_line(i));
  writer.write_end_marker();
  if (counter) *counter = writer.record_counter();
  return out.bytes();
}

// Expected bytes for the labels from first to last, both included; nothing if first is above last.
// The digits stand as they are: with substitution, %12 would be stored as %87.
std::string labels(int first, int last) {
  std::string bytes;
  for (int i = first; i <= last; ++i) bytes += label_line(i) + "\x01";
  return bytes;
}

// A group marker after the 11th and then every 10th counted record: the
// bytes and the record counter after so many label records.
TEST(CocWriter, GroupMarkers) {
  // After a marker the counter goes on from 1, not 0, which is why the first group holds 11
  // records and the later ones 10. With 12 records, the 11th brings the marker and sets the
  // counter to 1, and the 12th makes it 2.
  const struct {
    int records;
    std::string code_section;
    int counter;
  } cases[] = {
      {1, labels(1, 1) + kEndLine, 1},
      {10, labels(1, 10) + kEndLine, 10},
      {11, labels(1, 11) + kGroupLine + kEndLine, 1},
      {12, labels(1, 11) + kGroupLine + labels(12, 12) + kEndLine, 2},
      {21, labels(1, 11) + kGroupLine + labels(12, 21) + kGroupLine + kEndLine, 1},
      {22, labels(1, 11) + kGroupLine + labels(12, 21) + kGroupLine + labels(22, 22) + kEndLine, 2},
      {31, labels(1, 11) + kGroupLine + labels(12, 21) + kGroupLine + labels(22, 31) + kGroupLine + kEndLine,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records");
    // Starts at a value no row expects, so a counter that was not handed back fails.
    int counter = -1;
    EXPECT_EQ(labels_program(c.records, &counter), kHeader + c.code_section);
    EXPECT_EQ(counter, c.counter);
  }
}

// The bytes of one record group written from nothing (no header).
struct Piece {
  // Picks the writer call. `statement` is read for kCode alone; label and condition rows fill it
  // just to complete the initializer.
  enum Kind { kCode, kLabel, kCondition } kind;
  Statement statement;
  std::string text;  // operand, label line or condition
};

// Puts the end marker behind each list, so expected bytes finish with 0x02 0x01 CR LF even for one
// record. The writer is new on each call, so a group marker appears from the 11th counted record
// on.
std::string write_pieces(const std::vector<Piece>& pieces) {
  StringOutput out;
  CocWriter writer(out);
  for (const Piece& piece : pieces) {
    switch (piece.kind) {
      case Piece::kCode: writer.write_code_record(piece.statement, piece.text); break;
      case Piece::kLabel: writer.write_label_record(piece.text); break;
      case Piece::kCondition: writer.write_condition_record(piece.text); break;
    }
  }
  writer.write_end_marker();
  return out.bytes();
}

TEST(CocWriter, Records) {
  // A code record is its opcode, the substituted operand and 0x01; a label is its unchanged line
  // and 0x01; a condition is 0x80 and its substituted text without a 0x01. In the nested row, two
  // conditions and HALT therefore share one terminator.
  const struct {
    const char* name;
    std::vector<Piece> pieces;
    std::string bytes;
  } kCases[] = {
      // ECHO hi: columns 5 to 7, the blank kept, the letters replaced.
      {"echo hi", {{Piece::kCode, Statement::kEcho, " hi"}}, "\x3E" " uv" "\x01" "\x02\x01\r\n"},
      {"label", {{Piece::kLabel, Statement::kStop, "%Start"}}, "%Start\x01" "\x02\x01\r\n"},
      {"label unsubstituted", {{Piece::kLabel, Statement::kStop, "%a-1."}},
       "%a-1.\x01" "\x02\x01\r\n"},
      {"trailing blanks", {{Piece::kCode, Statement::kEchoLine, " hi  "}},
       "\xAF" " uv  " "\x01" "\x02\x01\r\n"},
      {"source byte 0x01", {{Piece::kCode, Statement::kEcho, " a\x01" "b"}},
       "\x3E" " n\x01" "o\x01" "\x02\x01\r\n"},
      {"input", {{Piece::kCode, Statement::kInput, "[name]"}}, "\xAE" "[anzr]\x01" "\x02\x01\r\n"},
      {"empty operand", {{Piece::kCode, Statement::kPause, ""}}, "\x85\x01" "\x02\x01\r\n"},
      {"beep", {{Piece::kCode, Statement::kBeep, ""}}, "\x8C\x01" "\x02\x01\r\n"},
      {"halt ignores an operand", {{Piece::kCode, Statement::kHalt, " now"}},
       "\x2A\x01" "\x02\x01\r\n"},
      {"condition and guarded record",
       {{Piece::kCondition, Statement::kIf, "[a]='x'"}, {Piece::kCode, Statement::kEcho, " yes"}},
       "\x80" "[n]='k'" "\x3E" " lrf\x01" "\x02\x01\r\n"},
      {"negated condition", {{Piece::kCondition, Statement::kIf, "NOT [a]=[b]"},
                             {Piece::kCode, Statement::kGoto, "out"}},
       "\x80" "ABG [n]=[o]" "\x95" "bhg\x01" "\x02\x01\r\n"},
      // IF with its statement missing, last in the program.
      {"condition before end marker", {{Piece::kCondition, Statement::kIf, "[a]=[b]"}},
       "\x80" "[n]=[o]" "\x02\x01\r\n"},
      {"nested conditions",
       {{Piece::kCondition, Statement::kIf, "[a]='1'"},
        {Piece::kCondition, Statement::kIf, "[b]='2'"},
        {Piece::kCode, Statement::kHalt, ""}},
       "\x80" "[n]='8'" "\x80" "[o]='7'" "\x2A\x01" "\x02\x01\r\n"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(write_pieces(row.pieces), row.bytes);
  }
}

TEST(CocWriter, ConditionRecordsAreNotCounted) {
  std::vector<Piece> pieces;
  // Eleven pairs are 22 records but 11 counted ones. Were conditions counted, the marker would
  // stand behind the sixth condition, the 11th record written, and not behind the last BEEP.
  for (int i = 0; i < 11; ++i) {
    pieces.push_back({Piece::kCondition, Statement::kIf, "[a]=[b]"});
    pieces.push_back({Piece::kCode, Statement::kBeep, ""});
  }
  EXPECT_EQ(write_pieces(pieces), repeat("\x80" "[n]=[o]" "\x8C\x01", 11) + kGroupLine + kEndLine);
}

TEST(CocWriter, ConditionSitsInTheGroupOfTheRecordBehindIt) {
  // Eleven BEEPs fill the first group, so its marker must be out before the condition arrives. A
  // marker held back until the 12th counted record would land between the condition and HALT, and
  // the condition's record would swallow it.
  std::vector<Piece> pieces(11, {Piece::kCode, Statement::kBeep, ""});
  pieces.push_back({Piece::kCondition, Statement::kIf, "[a]=[b]"});
  pieces.push_back({Piece::kCode, Statement::kHalt, ""});
  EXPECT_EQ(write_pieces(pieces),
            repeat("\x8C\x01", 11) + kGroupLine + "\x80" "[n]=[o]" "\x2A\x01" + kEndLine);
}

TEST(CocWriter, RejectsWhatTheFormatCannotHold) {
  StringOutput out;
  CocWriter writer(out);
  // IF has a writer call of its own, because its record goes without the 0x01 that ends a code
  // record.
  EXPECT_THROW(writer.write_code_record(Statement::kIf, "[a]=[b]"), std::invalid_argument);
  EXPECT_THROW(writer.write_label_record("Start"), std::invalid_argument);
  EXPECT_THROW(writer.write_label_record(""), std::invalid_argument);
  // The refusals must come before output and counting, so the three throws leave buffer and
  // counter as they began.
  EXPECT_EQ(out.bytes(), "");
  EXPECT_EQ(writer.record_counter(), 0);
}

// }====

// {==== Group reader ====

// Every take of a group up to its end: the take and its record.
std::vector<std::pair<Take, std::string>> takes_of(std::string_view group) {
  std::vector<std::pair<Take, std::string>> takes;
  GroupReader reader(group);
  // Bounds the loop, so that a reader that never reports an end gives a failing comparison instead
  // of a hanging test.
  for (int guard = 0; guard < 100; ++guard) {
    std::string_view record;
    const Take take = reader.next(record);
    // Stored before the break, so each list finishes with the marker or the damage that ended the
    // group.
    takes.emplace_back(take, std::string(record));
    if (take != Take::kRecord && take != Take::kLabel) break;
  }
  return takes;
}

TEST(GroupReader, Takes) {
  const Take R = Take::kRecord, L = Take::kLabel, G = Take::kGroupEnd, E = Take::kProgramEnd,
             D = Take::kDamaged;
  // A record runs to the next 0x01 and is classed as a whole: 0x1B or 0x02 is a marker only when
  // nothing else is in the record. So "\x02x" is a plain record, and a condition in front of the
  // end marker takes in the 0x02 as its last byte, which leaves no marker to find.
  const struct {
    const char* name;
    std::string group;
    std::vector<std::pair<Take, std::string>> takes;
  } kCases[] = {
      {"end marker alone", "\x02\x01", {{E, "\x02"}}},
      {"group marker alone", "\x1B\x01", {{G, "\x1B"}}},
      {"records then group marker", "\x3E" " uv\x01" "\x2A\x01" "\x1B\x01",
       {{R, "\x3E" " uv"}, {R, "\x2A"}, {G, "\x1B"}}},
      {"label then end marker", "%Start\x01" "\x02\x01", {{L, "%Start"}, {E, "\x02"}}},
      {"percent sign alone", "%\x01" "\x1B\x01", {{L, "%"}, {G, "\x1B"}}},
      {"empty record", "\x01" "\x1B\x01", {{R, ""}, {G, "\x1B"}}},
      {"condition with its guarded record", "\x80" "[n]='k'" "\x3E" " lrf\x01" "\x1B\x01",
       {{R, "\x80" "[n]='k'" "\x3E" " lrf"}, {G, "\x1B"}}},
      {"0x02 with more bytes is a record", "\x02x\x01" "\x02\x01", {{R, "\x02x"}, {E, "\x02"}}},
      {"bytes behind a marker are not read", "\x1B\x01" "\x2A\x01", {{G, "\x1B"}}},
      // Damaged groups: no 0x01 follows the read position.
      {"empty group", "", {{D, ""}}},
      {"no terminator", "\x3E" " uv", {{D, "\x3E" " uv"}}},
      {"record without marker", "\x3E" " uv\x01", {{R, "\x3E" " uv"}, {D, ""}}},
      {"marker without terminator", "\x2A\x01" "\x1B", {{R, "\x2A"}, {D, "\x1B"}}},
      {"condition swallows the end marker", "\x80" "[n]=[o]" "\x02\x01",
       {{R, "\x80" "[n]=[o]" "\x02"}, {D, ""}}},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(takes_of(row.group), row.takes);
  }
}

TEST(GroupReader, NeverReadsBeyondTheGroup) {
  // The group is the first part of a longer buffer that holds a terminator.
  const std::string buffer = "\x3E" " uv\x01" "\x2A" "\x01\x1B\x01";
  // Six bytes: 0x3E, the blank, u, v, 0x01 and 0x2A. The view copies nothing, so the 0x01 that
  // would finish the second record really lies just behind it, and a reader that overran would
  // return 0x2A as a good record.
  GroupReader reader(std::string_view(buffer).substr(0, 6));
  std::string_view record;
  EXPECT_EQ(reader.next(record), Take::kRecord);
  EXPECT_EQ(record, "\x3E" " uv");
  EXPECT_EQ(reader.next(record), Take::kDamaged);
  EXPECT_EQ(record, "\x2A");
}

TEST(GroupReader, EndedGroupKeepsItsLastTake) {
  const struct {
    std::string group;
    Take take;
    std::string record;
  } kCases[] = {
      {"\x1B\x01", Take::kGroupEnd, "\x1B"},
      {"\x02\x01", Take::kProgramEnd, "\x02"},
      {"\x2A", Take::kDamaged, "\x2A"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.record);
    GroupReader reader(row.group);
    for (int i = 0; i < 3; ++i) {
      // Declared inside the loop so that each call has to set it again; a view left by the call
      // before cannot pass for an answer.
      std::string_view record;
      EXPECT_EQ(reader.next(record), row.take);
      EXPECT_EQ(record, row.record);
    }
  }
}

// }====

// {==== Round trip ====

// The code section of a written file, split into its groups (lines without
// CR LF). Checks that the file holds the header and ends with CR LF.
std::vector<std::string> code_groups(const std::string& file) {
  EXPECT_EQ(file.substr(0, kHeader.size()), kHeader);
  std::vector<std::string> groups;
  std::size_t start = kHeader.size();
  while (start < file.size()) {
    // Splits at the first CR LF, so an operand holding these two bytes would be cut in two;
    // programs passed through here must not contain them.
    const std::size_t end = file.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "line without CR LF";
    // EXPECT_NE does not leave the function, so the break is needed: npos + 2 wraps round to 1,
    // and the loop would start over inside the header without end.
    if (end == std::string::npos) break;
    groups.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  return groups;
}

// Reads a code section as the runtime module does, each record decoded:
// labels as they are, other records with their operand substitution undone.
// Stops at the end marker; a damaged group or a missing end marker fails.
std::vector<std::string> read_program(const std::vector<std::string>& groups) {
  std::vector<std::string> records;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    GroupReader reader(groups[g]);
    for (;;) {
      std::string_view record;
      const Take take = reader.next(record);
      if (take == Take::kLabel) {
        records.emplace_back(record);
      } else if (take == Take::kRecord) {
        // Behind a condition the rest includes the guarded opcode: 0x80 "[n]='k'" 0x3E " lrf"
        // becomes 0x80 "[a]='x'" 0x3E " yes" in one call, as 0x3E has no partner.
        records.push_back(std::string(record.substr(0, 1)) + substitute(record.substr(1)));
      } else if (take == Take::kGroupEnd) {
        // Leaves the inner loop for the next group. In a switch this break would leave just the
        // switch, and the ended reader would give the same take again.
        break;
      } else if (take == Take::kProgramEnd) {
        EXPECT_EQ(g + 1, groups.size()) << "groups behind the end marker";
        return records;
      } else {
        // Marks the test as failed without leaving the function; the records read so far are
        // returned, so the caller's comparison shows how far it got.
        ADD_FAILURE() << "damaged group " << g;
        return records;
      }
    }
  }
  // Reached when the last group closed with a group marker, or when there were no groups.
  ADD_FAILURE() << "no end marker";
  return records;
}

TEST(CocRoundTrip, StatementsComeBack) {
  // Without the two conditions these are 21 counted records, labels included: GOTO Done is the
  // 11th and HALT the 21st. A group marker follows each of the two, so the third group holds the
  // end marker alone.
  const std::vector<Piece> program = {
      {Piece::kCode, Statement::kEchoLine, " Hello, World.  "},
      {Piece::kCode, Statement::kDeclare, "[name],[count],[t]"},
      {Piece::kCode, Statement::kInput, "[name]"},
      {Piece::kLabel, Statement::kStop, "%Loop"},
      {Piece::kCode, Statement::kLet, "[count]=0"},
      {Piece::kCode, Statement::kCalc, "[count]=[count]+'1'"},
      {Piece::kCode, Statement::kText, "14"},
      {Piece::kCode, Statement::kBack, "[bg]"},
      {Piece::kCode, Statement::kColumn, "10"},
      {Piece::kCode, Statement::kRow, "5"},
      {Piece::kCondition, Statement::kIf, "[count]='3'"},
      {Piece::kCode, Statement::kGoto, "Done"},  // the 11th counted record
      {Piece::kCode, Statement::kClear, "1"},
      {Piece::kCode, Statement::kPause, ""},
      {Piece::kCode, Statement::kShell, "ls -l /tmp/x_y.txt"},
      {Piece::kCode, Statement::kLink, "[t]=[name]+' ~\"q\": -'"},
      {Piece::kCode, Statement::kBeep, ""},
      {Piece::kCondition, Statement::kIf, "NOT [name]=[other]"},
      {Piece::kCode, Statement::kEcho, "."},
      {Piece::kCode, Statement::kGoto, "Loop"},
      {Piece::kLabel, Statement::kStop, "%Done"},
      {Piece::kCode, Statement::kEcho, " Bye \xB8 [x]"},  // the 21st
      {Piece::kCode, Statement::kHalt, ""},
  };
  StringOutput out;
  CocWriter writer(out);
  writer.write_header();
  std::vector<std::string> expected;
  // A condition and the record behind it come back as one take, so the expected entry joins them:
  // 0x80, "[count]='3'", the GOTO opcode and "Done" form one string.
  std::string pending_conditions;  // clear conditions waiting for their record
  for (const Piece& piece : program) {
    switch (piece.kind) {
      case Piece::kCode:
        writer.write_code_record(piece.statement, piece.text);
        // Holds the text before substitution, because read_program undoes it. A HALT row must keep
        // its text empty: the writer drops that operand, while this line would add it.
        expected.push_back(pending_conditions +
                           static_cast<char>(statement_info(piece.statement).opcode) + piece.text);
        pending_conditions.clear();
        break;
      case Piece::kLabel:
        writer.write_label_record(piece.text);
        expected.push_back(piece.text);
        break;
      case Piece::kCondition:
        writer.write_condition_record(piece.text);
        // Appends rather than assigns, so that nested conditions would pile up in front of one
        // record.
        pending_conditions += static_cast<char>(kConditionOpcode) + piece.text;
        break;
    }
  }
  // Gets no expected entry, since read_program returns on the end marker without storing it.
  writer.write_end_marker();

  const std::vector<std::string> groups = code_groups(out.bytes());
  ASSERT_EQ(groups.size(), 3u);  // 11 records, 10 records, 1 record and the end marker
  EXPECT_EQ(read_program(groups), expected);
}

TEST(CocRoundTrip, ConditionInFrontOfTheEndMarkerIsDamage) {
  StringOutput out;
  CocWriter writer(out);
  writer.write_header();
  writer.write_code_record(Statement::kEcho, " hi");
  writer.write_condition_record("[a]=[b]");
  writer.write_end_marker();
  const std::vector<std::string> groups = code_groups(out.bytes());
  // Has to be an ASSERT, because groups[0] below would read outside an empty vector.
  ASSERT_EQ(groups.size(), 1u);
  // Uses takes_of, since read_program would report the damage as a test failure. The condition
  // runs up to the end marker's 0x01 and so ends in 0x02; nothing is left after it, hence the
  // damaged take with an empty record.
  EXPECT_EQ(takes_of(groups[0]), (std::vector<std::pair<Take, std::string>>{
                                     {Take::kRecord, "\x3E" " uv"},
                                     {Take::kRecord, "\x80" "[n]=[o]" "\x02"},
                                     {Take::kDamaged, ""}}));
}

// }====

}  // namespace
}  // namespace vx
