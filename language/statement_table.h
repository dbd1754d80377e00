// The statements of the script language, one row each: kind, keyword, the
// opcode of its code record, the column of its operand, the layout of the
// operand, what the compiler demands beyond it, its role and its traits
// (where it is known, whether it may change files, whether generated code
// may hold it). The interpreter's keyword dispatch, the statement engine's
// decoder, the compiler's translation, the object code writer and reader,
// the runtime module's opcode dispatch and the test tools all take their
// facts from here; what a statement does is the statement engine's.
//
// A new statement (ARCHITECTURE.md has the whole recipe): a kind below, in front
// of kRemark, at the place where its keyword is to be tested; its row in
// kStatements at the same place; its meaning, a case in
// StatementEngine::run. The checks at the end of this file catch a row out
// of step, the compiler a kind, layout or demand without its case, and the
// keywords test (tests/keywords/) each keyword list outside the C++ that
// lacks it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace vx {

enum class Statement : std::uint8_t {
  kEchoLine,  // ECHOLN  print a line
  kEcho,      // ECHO    print without line end
  kInput,     // INPUT   read a typed line into a variable
  kDeclare,   // DEC     declare variables
  kPause,     // PAUSE   wait for seconds or a key
  kShell,     // SHELL   run a command line
  kClear,     // CLS     clear the screen
  kText,      // TEXT    foreground colour
  kBack,      // BACK    background colour
  kColumn,    // XCUR    cursor column
  kRow,       // YCUR    cursor row
  kIf,        // IF      condition, then a statement
  kLet,       // LET     assignment
  kCalc,      // CALCVAR arithmetic
  kLink,      // LINKVAR joining texts
  kGoto,      // GOTO    jump to a label
  kHalt,      // HALT    end of program
  kBeep,      // BEEP    a tone (compiled programs only)
  kStop,      // EXIT    end of program: the end-of-program record
  kEnd,       // END     end of program; ends the compiler's translation
  kLabel,     // %       a label line
  kRemark,    // REM     a comment (stays the last kind: the checks below
              // count the kinds by it)
};

/// How a statement's operand is taken apart, position 1 being its operand
/// column (see language/operand_layout.h, which both the statement engine
/// and the compiler read).
enum class Layout : std::uint8_t {
  kNone,         // no operand
  kPrintable,    // "[" at 2: a name; "." at 1: the dot form; else the text from 2
  kName,         // a name from 2, whatever stands at 1
  kNameList,     // [a],[b],...: each name two characters behind a ","
  kNumber,       // "[" at 1: a name; else a number from 1
  kSetting,      // as kNumber; vxi reads the number from 0, the separator on
  kCommand,      // "[" at 1: a name; else the text from 1
  kComparison,   // [a] 'text' rest, [a] [b] rest; NOT in front
  kAssignment,   // [a] [b], [a] text, or [a] and nothing
  kCalculation,  // [a] operand mark operand ...; quoted operands are numbers
  kJoining,      // the same, quoted operands texts
  kLabelName,    // the label from 1: the rest of the text
};

/// What the compiler asks of a statement beyond a layout whose scans all
/// find their delimiters.
enum class Demand : std::uint8_t {
  kNothing,
  kTextBehindKeyword,  // something behind the keyword, else "missing value"
  kBracketFirst,       // "[" at 1, else "syntax error"
  kOperand,            // a character at 1, else "missing value"
};

/// What a statement is to the reader of a script: editors colour by it.
enum class Role : std::uint8_t {
  kAction,     // does something and goes on
  kCondition,  // IF
  kJump,       // GOTO
  kEnd,        // ends the program
  kLabel,      // a label line
  kComment,    // a comment
};

/// The opcode of a statement that writes no code record of its own.
inline constexpr int kNoOpcode = -1;

/// Facts of a statement beyond its layout, or'ed together in a row.
enum Trait : unsigned {
  kCompiledOnly = 1u << 0,    // vxi does not know the keyword: it reports the line
  kMayChangeFiles = 1u << 1,  // while it runs (it waits or starts a command)
                              // others may change files: vxi looks at its
                              // script again behind it
  kNotGenerated = 1u << 2,    // never in generated test code: it jumps, starts
                              // commands or waits
};

struct StatementInfo {
  Statement kind;
  std::string_view keyword;  // upper case, one to eight characters
  int opcode;                // first byte of its code record, or kNoOpcode
  int operand_column;        // where its operand starts; 0: it has none
  Layout layout;
  Demand demand;
  Role role;
  bool interpreted;          // false: vxi does not know the keyword and
                             // reports the line as unmatched
  bool may_change_files;
  bool generated;            // may stand in generated test code

  constexpr StatementInfo(Statement kind, std::string_view keyword, int opcode, int operand_column,
                          Layout layout, Demand demand, Role role, unsigned traits = 0)
      : kind(kind), keyword(keyword), opcode(opcode), operand_column(operand_column), layout(layout),
        demand(demand), role(role), interpreted(!(traits & kCompiledOnly)),
        may_change_files(traits & kMayChangeFiles), generated(!(traits & kNotGenerated)) {}
};

// One row per kind, in the order of the enum. The order is also the order
// in which keywords are tested: the first a line begins with decides, so a
// keyword stands in front of every keyword it is the beginning of (ECHOLN
// before ECHO). The keyword lists of the editors, the manual and the fuzz
// dictionary follow it (tests/keywords/check.py).
namespace table_columns {
using enum Layout;
using enum Demand;
using enum Role;
// clang-format off
inline constexpr auto kRows = std::to_array<StatementInfo>({
//   kind                 keyword    opcode     column  layout        compiler demands    role        traits
    {Statement::kEchoLine, "ECHOLN",  0xAF,      7,      kPrintable,   kTextBehindKeyword, kAction},
    {Statement::kEcho,     "ECHO",    0x3E,      5,      kPrintable,   kTextBehindKeyword, kAction},
    {Statement::kInput,    "INPUT",   0xAE,      7,      kName,        kBracketFirst,      kAction,    kMayChangeFiles},
    {Statement::kDeclare,  "DEC",     0x8D,      5,      kNameList,    kNothing,           kAction},
    {Statement::kPause,    "PAUSE",   0x85,      7,      kNumber,      kNothing,           kAction,    kMayChangeFiles | kNotGenerated},
    {Statement::kShell,    "SHELL",   0xEA,      7,      kCommand,     kNothing,           kAction,    kMayChangeFiles | kNotGenerated},
    {Statement::kClear,    "CLS",     0xA2,      5,      kNumber,      kTextBehindKeyword, kAction},
    {Statement::kText,     "TEXT",    0xA0,      6,      kSetting,     kOperand,           kAction},
    {Statement::kBack,     "BACK",    0xA1,      6,      kSetting,     kOperand,           kAction},
    {Statement::kColumn,   "XCUR",    0xA8,      6,      kSetting,     kOperand,           kAction},
    {Statement::kRow,      "YCUR",    0xB3,      6,      kSetting,     kOperand,           kAction},
    {Statement::kIf,       "IF",      0x80,      4,      kComparison,  kNothing,           kCondition},  // the condition record
    {Statement::kLet,      "LET",     0x7C,      5,      kAssignment,  kNothing,           kAction},
    {Statement::kCalc,     "CALCVAR", 0xF1,      9,      kCalculation, kNothing,           kAction},
    {Statement::kLink,     "LINKVAR", 0x90,      9,      kJoining,     kNothing,           kAction},
    {Statement::kGoto,     "GOTO",    0x95,      6,      kLabelName,   kNothing,           kJump,      kNotGenerated},
    {Statement::kHalt,     "HALT",    0x2A,      0,      kNone,        kNothing,           kEnd},
    {Statement::kBeep,     "BEEP",    0x8C,      0,      kNone,        kNothing,           kAction,    kCompiledOnly},
    // The compiler writes the end-of-program record for EXIT, and for an END
    // behind a condition; the runtime module carries it out as HALT.
    {Statement::kStop,     "EXIT",    0x91,      0,      kNone,        kNothing,           kEnd},
    {Statement::kEnd,      "END",     kNoOpcode, 0,      kNone,        kNothing,           kEnd},
    {Statement::kLabel,    "%",       kNoOpcode, 0,      kNone,        kNothing,           kLabel},
    {Statement::kRemark,   "REM",     kNoOpcode, 0,      kNone,        kNothing,           kComment},
});
// clang-format on
}  // namespace table_columns
inline constexpr const auto& kStatements = table_columns::kRows;

constexpr const StatementInfo& statement_info(Statement kind) {
  return kStatements[static_cast<std::size_t>(kind)];
}

namespace detail {
constexpr std::array<signed char, 256> make_opcode_table() {
  std::array<signed char, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < kStatements.size(); ++i) {
    const int opcode = kStatements[i].opcode;
    if (opcode == kNoOpcode) continue;
    if (opcode < 0 || opcode > 0xFF) throw "an opcode is one byte";
    table[static_cast<std::size_t>(opcode)] = static_cast<signed char>(i);
  }
  return table;
}
inline constexpr std::array<signed char, 256> kOpcodeTable = make_opcode_table();
}  // namespace detail

/// The statement whose record starts with `opcode`, or nullptr.
constexpr const StatementInfo* statement_for_opcode(unsigned char opcode) {
  const int index = detail::kOpcodeTable[opcode];
  return index < 0 ? nullptr : &kStatements[static_cast<std::size_t>(index)];
}

/// The letters a to z as A to Z; every other byte unchanged.
constexpr char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// True when `text` begins with `keyword` (upper case), the letters a to z
/// of the text taken as A to Z and nothing else changed: keywords are
/// matched in any letter case.
constexpr bool begins_with_keyword(std::string_view text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i)
    if (upper_ascii(text[i]) != keyword[i]) return false;
  return true;
}

/// The first eight bytes of `text` as one little-endian word, the letters a
/// to z raised to A to Z; the bytes behind a shorter text are 0.
constexpr std::uint64_t upper_prefix_word(std::string_view text) {
  if (std::is_constant_evaluated() || text.size() < 8) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < text.size() && i < 8; ++i)
      word |= std::uint64_t{static_cast<unsigned char>(upper_ascii(text[i]))} << (8 * i);
    return word;
  }
  unsigned char bytes[8];
  std::memcpy(bytes, text.data(), 8);
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];  // one load on any byte order
  // All eight bytes at once: a byte is a to z when its low seven bits are at
  // least 0x61 and at most 0x7A and its high bit is clear. Adding 0x1F and
  // 0x05 to the seven bits sets the high bit for >= 0x61 and for > 0x7A; no
  // byte carries into the next. Those bytes lose 0x20.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = kOnes * 0x80;
  const std::uint64_t seven = word & ~kHighs;
  const std::uint64_t from_a = seven + kOnes * (0x80 - 'a');
  const std::uint64_t above_z = seven + kOnes * (0x7F - 'z');
  const std::uint64_t lower = from_a & ~above_z & ~word & kHighs;
  return word ^ (lower >> 2);
}

/// For a table of keywords (each at most eight letters): by first letter,
/// the first keyword with that letter, and behind each keyword the next one
/// with the same letter, so that a line is tested against the few keywords
/// that can match, in the table's order; and each keyword as a word to
/// compare the text's first bytes with.
template <std::size_t N>
struct KeywordIndex {
  static constexpr unsigned char kNone = 0xFF;
  std::array<unsigned char, 256> first{};
  std::array<unsigned char, N> next{};
  std::array<std::uint64_t, N> word{};  // upper_prefix_word of the keyword
  std::array<std::uint64_t, N> mask{};  // its bytes' positions in a word
  std::array<unsigned char, N> size{};
};

/// Only the rows for which `include(row)` holds are indexed; find_keyword
/// never gives another.
template <class Entry, std::size_t N, class Include>
constexpr KeywordIndex<N> index_keywords(const std::array<Entry, N>& table, Include include) {
  static_assert(N < KeywordIndex<N>::kNone);
  KeywordIndex<N> index;
  index.first.fill(KeywordIndex<N>::kNone);
  index.next.fill(KeywordIndex<N>::kNone);
  for (std::size_t k = N; k-- > 0;) {
    if (!include(table[k])) continue;
    const std::string_view keyword = table[k].keyword;
    if (keyword.empty() || keyword.size() > 8) throw "a keyword has one to eight letters";
    const auto letter = static_cast<unsigned char>(keyword[0]);
    index.next[k] = index.first[letter];
    index.first[letter] = static_cast<unsigned char>(k);
    index.word[k] = upper_prefix_word(keyword);
    index.mask[k] = keyword.size() == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * keyword.size())) - 1;
    index.size[k] = static_cast<unsigned char>(keyword.size());
  }
  return index;
}

template <class Entry, std::size_t N>
constexpr KeywordIndex<N> index_keywords(const std::array<Entry, N>& table) {
  return index_keywords(table, [](const Entry&) { return true; });
}

/// The index of the first keyword of the indexed table that `text` begins
/// with (in any letter case), or N when none does.
template <std::size_t N>
constexpr std::size_t find_keyword(const KeywordIndex<N>& index, std::string_view text) {
  if (text.empty()) return N;
  const std::uint64_t prefix = upper_prefix_word(text);
  for (unsigned char k = index.first[static_cast<unsigned char>(upper_ascii(text[0]))];
       k != KeywordIndex<N>::kNone; k = index.next[k])
    if (text.size() >= index.size[k] && (prefix & index.mask[k]) == index.word[k]) return k;
  return N;
}

// {==== Checks on the table ====

namespace detail {
// Row i describes kind i.
constexpr bool rows_in_step() {
  for (std::size_t i = 0; i < kStatements.size(); ++i)
    if (static_cast<std::size_t>(kStatements[i].kind) != i) return false;
  return true;
}
constexpr bool opcodes_unique() {
  for (std::size_t i = 0; i < kStatements.size(); ++i)
    for (std::size_t j = i + 1; j < kStatements.size(); ++j)
      if (kStatements[i].opcode != kNoOpcode && kStatements[i].opcode == kStatements[j].opcode)
        return false;
  return true;
}
// A keyword that begins another one stands behind it: the first keyword a
// line begins with decides.
constexpr bool longer_keywords_first() {
  for (std::size_t i = 0; i < kStatements.size(); ++i)
    for (std::size_t j = i + 1; j < kStatements.size(); ++j)
      if (kStatements[j].keyword.size() > kStatements[i].keyword.size() &&
          kStatements[j].keyword.starts_with(kStatements[i].keyword))
        return false;
  return true;
}
// An operand starts right behind its keyword or one separator further.
constexpr bool operands_behind_keywords() {
  for (const StatementInfo& row : kStatements) {
    const int behind = static_cast<int>(row.keyword.size()) + 1;
    if (row.operand_column != 0 && row.operand_column != behind && row.operand_column != behind + 1)
      return false;
  }
  return true;
}
// Keywords are written in upper case; lines match them in any letter case.
constexpr bool keywords_upper_case() {
  for (const StatementInfo& row : kStatements)
    for (char c : row.keyword)
      if (c >= 'a' && c <= 'z') return false;
  return true;
}
// A statement has an operand column exactly when its operand has a layout,
// and the compiler demands something only of an operand.
constexpr bool operands_have_layouts() {
  for (const StatementInfo& row : kStatements) {
    if ((row.layout == Layout::kNone) != (row.operand_column == 0)) return false;
    if (row.demand != Demand::kNothing && row.operand_column == 0) return false;
  }
  return true;
}
// Every statement writes a code record (the compiler writes its kind, the
// runtime module finds it by its opcode) except the three the compiler
// treats on its own: END, label lines and comments.
constexpr bool records_for_all_but_three() {
  for (const StatementInfo& row : kStatements) {
    const bool own = row.kind == Statement::kEnd || row.role == Role::kLabel || row.role == Role::kComment;
    if ((row.opcode == kNoOpcode) != own) return false;
  }
  return true;
}
// The compiler takes the condition of the conditional statement off the
// front of a line by walking its layout.
constexpr bool conditions_compare() {
  for (const StatementInfo& row : kStatements)
    if ((row.role == Role::kCondition) != (row.layout == Layout::kComparison)) return false;
  return true;
}
}  // namespace detail

static_assert(kStatements.size() == static_cast<std::size_t>(Statement::kRemark) + 1,
              "every kind has its row and every row its kind (kRemark stays the last kind)");
static_assert(detail::rows_in_step(), "row i of kStatements describes kind i");
static_assert(detail::opcodes_unique(), "each opcode names one statement");
static_assert(detail::longer_keywords_first(), "a keyword stands in front of its beginnings");
static_assert(detail::operands_behind_keywords(), "an operand column lies behind its keyword");
static_assert(detail::keywords_upper_case(), "keywords are written in upper case");
static_assert(detail::operands_have_layouts(), "an operand column goes with a layout, a demand with an operand");
static_assert(detail::records_for_all_but_three(), "all but END, labels and comments have an opcode");
static_assert(detail::conditions_compare(), "the conditional statement has the comparison layout");

// }====

}  // namespace vx
