// The statements of the script language: keyword, opcode of its code record
// and the column of its operand. One row per statement; the interpreter's
// dispatch, the compiler's translation, the object code writer and reader and
// the statement engine all take their facts from here.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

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

template <class Entry, std::size_t N>
constexpr KeywordIndex<N> index_keywords(const std::array<Entry, N>& table) {
  static_assert(N < KeywordIndex<N>::kNone);
  KeywordIndex<N> index;
  index.first.fill(KeywordIndex<N>::kNone);
  index.next.fill(KeywordIndex<N>::kNone);
  for (std::size_t k = N; k-- > 0;) {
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

}  // namespace vx
