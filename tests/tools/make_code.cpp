// vx_make_code: a test helper that writes a code section to stdout, so that
// the runtime module's tests can make a linked executable (module file, then
// code section) without the compiler and the linker.
//
//   vx_make_code [--no-end] < listing
//     one record a line, grouped as the compiler groups them (CocWriter):
//       KEYWORD|operand  a code record: ECHOLN, ECHO, ..., HALT, BEEP, or EXIT
//                        for the end-of-program record; the operand exactly as
//                        it stands behind the "|" (trailing blanks included),
//                        as the source text from the operand column
//       IF|condition     a condition record (not counted)
//       %label           a label record
//       empty lines and lines beginning with "#" are passed over
//     then the end marker line, unless --no-end.
//   vx_make_code --random SEED LENGTH
//     about LENGTH bytes of noise shaped like a code section, the same for
//     the same SEED; it holds no GOTO, SHELL or PAUSE opcode byte anywhere,
//     so a run of it can neither loop, start commands nor wait.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "language/coc_format.h"

namespace {

using vx::Statement;

// The statement whose code record a listing line names: its keyword as in
// the statement table (EXIT for the end-of-program record).
bool statement_named(std::string_view name, Statement& kind) {
  for (const auto& info : vx::kStatements) {
    if (info.keyword == name && (info.opcode != vx::kNoOpcode)) {
      kind = info.kind;
      return true;
    }
  }
  return false;
}

// The opcodes of the kinds for which `pick` holds, in the table's order.
template <class Pick>
constexpr std::string opcodes_where(Pick pick) {
  std::string bytes;
  for (const auto& info : vx::kStatements)
    if (info.opcode != vx::kNoOpcode && pick(info.kind)) bytes.push_back(static_cast<char>(info.opcode));
  return bytes;
}

// Kinds that noise must not hold: they jump, start commands or wait.
constexpr bool forbidden(Statement kind) { return !vx::statement_info(kind).generated; }
// Kinds that end the program: noise holds them only as stray bytes.
constexpr bool ending(Statement kind) { return vx::statement_info(kind).role == vx::Role::kEnd; }

int write_listing(bool end_marker) {
  vx::StringOutput out;
  vx::CocWriter<vx::StringOutput> writer(out);
  std::string line;
  int line_number = 0;
  while (std::getline(std::cin, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == vx::kLabelMark) {
      writer.write_label_record(line);
      continue;
    }
    const std::size_t bar = line.find('|');
    Statement kind;
    if (bar == std::string::npos || !statement_named(std::string_view(line).substr(0, bar), kind)) {
      std::fprintf(stderr, "vx_make_code: line %d: not KEYWORD|operand: %s\n", line_number, line.c_str());
      return 2;
    }
    const std::string_view operand = std::string_view(line).substr(bar + 1);
    if (kind == Statement::kIf) writer.write_condition_record(operand);
    else writer.write_code_record(kind, operand);
  }
  if (end_marker) writer.write_end_marker();
  std::fwrite(out.bytes().data(), 1, out.bytes().size(), stdout);
  return 0;
}

// Noise shaped like a code section: groups of records, each mostly an
// opcode and operand pieces (names, quoted values, signs, stray brackets,
// any byte; names in their substituted form: [a], [b], [csrlin]), the group
// mostly ended by the group marker, sometimes by the end marker or by nothing
// (a damaged group, at the end). The engine (mt19937) gives the same bytes on
// every host.
int write_noise(unsigned long seed, long length) {
  // Records open with an opcode, or with the label mark.
  const std::string kOpcodes =
      opcodes_where([](Statement kind) { return !forbidden(kind) && !ending(kind); }) + vx::kLabelMark;
  const std::string kForbidden = opcodes_where(forbidden);
  static constexpr std::string_view kPieces[] = {
      "[n]", "[o]", "[pfeyva]", "'1'", "'k'", "' 5'", "=", "+", "-", "*", "/", ",",
      " ", ".", "NOT ", "[", "]", "'", "4", "-2", "90", ""};
  std::mt19937 engine(static_cast<std::mt19937::result_type>(seed));
  auto any_byte = [&] {
    char byte;
    do byte = static_cast<char>(engine() & 0xFF);
    while (kForbidden.find(byte) != std::string::npos);
    return byte;
  };
  std::string bytes;
  while (static_cast<long>(bytes.size()) < length) {
    for (unsigned records = 1 + engine() % 12; records > 0; --records) {
      bytes.push_back(engine() % 8 ? kOpcodes[engine() % kOpcodes.size()] : any_byte());
      for (unsigned n = engine() % 8; n > 0; --n) {
        if (engine() % 6) bytes.append(kPieces[engine() % std::size(kPieces)]);
        else bytes.push_back(any_byte());
      }
      bytes.push_back(vx::kRecordEnd);
    }
    const unsigned end = engine() % 50;
    if (end == 0) break;  // a damaged group, at the end of the section
    bytes.append(end == 1 ? vx::kEndMarker : vx::kGroupMarker);
    bytes.append("\r\n");
  }
  bytes.append(vx::kEndMarker);
  bytes.append("\r\n");
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--random" && argc == 4)
    return write_noise(std::strtoul(argv[2], nullptr, 10), std::strtol(argv[3], nullptr, 10));
  if (argc == 1 || (argc == 2 && first == "--no-end")) return write_listing(argc == 1);
  std::fprintf(stderr, "usage: vx_make_code [--no-end] < listing | vx_make_code --random SEED LENGTH\n");
  return 2;
}
