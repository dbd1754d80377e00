// The statements of the script language: keyword, opcode of its code record
// and the column of its operand. One row per statement; the interpreter's
// dispatch, the compiler's translation, the object code writer and reader and
// the statement engine all take their facts from here.
#pragma once

#include <array>
#include <string_view>

namespace vx {

enum class Statement {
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
  kStop,      // no keyword: the end-of-program record
};

struct StatementInfo {
  Statement kind;
  std::string_view keyword;    // upper case; "" when the statement has none
  unsigned char opcode;        // first byte of its code record
  int operand_column;          // 0: the record has no operand
};

// Keep in step with the enum above.
inline constexpr std::array<StatementInfo, 19> kStatements{{
    {Statement::kEchoLine, "ECHOLN", 0xAF, 7},
    {Statement::kEcho, "ECHO", 0x3E, 5},
    {Statement::kInput, "INPUT", 0xAE, 7},
    {Statement::kDeclare, "DEC", 0x8D, 5},
    {Statement::kPause, "PAUSE", 0x85, 7},
    {Statement::kShell, "SHELL", 0xEA, 7},
    {Statement::kClear, "CLS", 0xA2, 5},
    {Statement::kText, "TEXT", 0xA0, 6},
    {Statement::kBack, "BACK", 0xA1, 6},
    {Statement::kColumn, "XCUR", 0xA8, 6},
    {Statement::kRow, "YCUR", 0xB3, 6},
    {Statement::kIf, "IF", 0x80, 4},
    {Statement::kLet, "LET", 0x7C, 5},
    {Statement::kCalc, "CALCVAR", 0xF1, 9},
    {Statement::kLink, "LINKVAR", 0x90, 9},
    {Statement::kGoto, "GOTO", 0x95, 6},
    {Statement::kHalt, "HALT", 0x2A, 0},
    {Statement::kBeep, "BEEP", 0x8C, 0},
    {Statement::kStop, "", 0x91, 0},
}};

constexpr const StatementInfo& statement_info(Statement kind) {
  return kStatements[static_cast<int>(kind)];
}

namespace detail {
constexpr std::array<signed char, 256> make_opcode_table() {
  std::array<signed char, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < kStatements.size(); ++i)
    table[kStatements[i].opcode] = static_cast<signed char>(i);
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

/// For a table of keywords: by first letter, the first keyword with that
/// letter, and behind each keyword the next one with the same letter, so
/// that a line is tested against the few keywords that can match, in the
/// table's order.
template <std::size_t N>
struct KeywordIndex {
  static constexpr unsigned char kNone = 0xFF;
  std::array<unsigned char, 256> first{};
  std::array<unsigned char, N> next{};
};

template <class Entry, std::size_t N>
constexpr KeywordIndex<N> index_keywords(const std::array<Entry, N>& table) {
  static_assert(N < KeywordIndex<N>::kNone);
  KeywordIndex<N> index;
  index.first.fill(KeywordIndex<N>::kNone);
  index.next.fill(KeywordIndex<N>::kNone);
  for (std::size_t k = N; k-- > 0;) {
    const auto letter = static_cast<unsigned char>(table[k].keyword[0]);
    index.next[k] = index.first[letter];
    index.first[letter] = static_cast<unsigned char>(k);
  }
  return index;
}

/// The index of the first keyword of `table` that `text` begins with (in
/// any letter case), or N when none does.
template <class Entry, std::size_t N>
constexpr std::size_t find_keyword(const std::array<Entry, N>& table, const KeywordIndex<N>& index,
                                   std::string_view text) {
  if (text.empty()) return N;
  for (unsigned char k = index.first[static_cast<unsigned char>(upper_ascii(text[0]))];
       k != KeywordIndex<N>::kNone; k = index.next[k])
    if (begins_with_keyword(text, table[k].keyword)) return k;
  return N;
}

}  // namespace vx
