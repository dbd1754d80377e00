// Fuzz target: the compiler's translation of arbitrary source lines, written
// through the object code writer as the compiler's line loop does, with two
// oracles on what the runtime module will later read:
//  - the code section read back with GroupReader holds every counted record,
//    11 in the first group and 10 in each later full one, and ends with the
//    end marker;
//  - a statement the compiler accepts is never malformed when its record
//    (with its IF conditions in front) is carried out in the compiled
//    dialect: the compiler's shape checks stand for exactly the scans the
//    runtime module makes.
// Lines that hold a byte the format cannot carry inside a record (0x01, a
// CR, a NUL or 0x1A, which the text reader treats otherwise) are translated
// and written but left out of the oracles.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "core/failure.h"
#include "fuzz/code_runner.h"
#include "fuzz/fuzz_host.h"
#include "language/coc_format.h"
#include "language/translator.h"

namespace {

constexpr const char* kTarget = "translator";

bool record_safe(std::string_view line) {
  return line.find_first_of(std::string_view("\x01\r\0\x1a", 4)) == std::string_view::npos;
}

std::string printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// The code section behind the six header lines, group by group.
void check_groups(const std::string& bytes, int records) {
  std::size_t position = 0;
  for (int i = 0; i < 6; ++i) position = bytes.find("\r\n", position) + 2;
  int groups = 0, taken = 0;
  for (;;) {
    const std::size_t end = bytes.find("\r\n", position);
    if (end == std::string::npos) vx::fuzz::oracle_failed(kTarget, "a group without its line end");
    const std::string_view group = std::string_view(bytes).substr(position, end - position);
    position = end + 2;
    vx::GroupReader reader(group);
    std::string_view record;
    int in_group = 0;
    vx::GroupReader::Take take;
    while ((take = reader.next(record)) == vx::GroupReader::Take::kRecord ||
           take == vx::GroupReader::Take::kLabel)
      ++in_group;
    taken += in_group;
    const bool last = position == bytes.size();
    if (take == vx::GroupReader::Take::kDamaged)
      vx::fuzz::oracle_failed(kTarget, "a damaged group: " + printable(group));
    if (last != (take == vx::GroupReader::Take::kProgramEnd))
      vx::fuzz::oracle_failed(kTarget, "the end marker is not on the last line");
    if (!last && in_group != (groups == 0 ? 11 : 10))
      vx::fuzz::oracle_failed(kTarget, "a full group of " + std::to_string(in_group) + " records");
    ++groups;
    if (last) break;
  }
  if (taken != records)
    vx::fuzz::oracle_failed(kTarget, std::to_string(records) + " records written, " +
                                         std::to_string(taken) + " read back");
}

// The records of one accepted statement as the runtime module takes them:
// one record (conditions and statement), then the group marker.
void check_accepted(const vx::Translation& t, std::string_view line,
                    vx::fuzz::CodeRunner& runner) {
  std::string bytes;
  for (std::string_view condition : t.conditions) bytes += vx::condition_record(condition);
  if (t.result == vx::Translation::Result::kLabelRecord) {
    bytes += vx::label_record(t.operand);
  } else {
    const vx::StatementInfo& info = vx::statement_info(t.kind);
    bytes += vx::code_record(info.opcode, info.operand_column == 0 ? std::string_view() : t.operand);
  }
  const std::string written = bytes.substr(0, bytes.size() - 1);
  bytes += vx::kGroupMarker;
  vx::GroupReader reader(bytes);
  std::string_view record, marker;
  const vx::GroupReader::Take take = reader.next(record);
  if ((take != vx::GroupReader::Take::kRecord && take != vx::GroupReader::Take::kLabel) ||
      record != written || reader.next(marker) != vx::GroupReader::Take::kGroupEnd)
    vx::fuzz::oracle_failed(kTarget, "an accepted statement does not read back as its one record: " +
                                         printable(line));
  if (take == vx::GroupReader::Take::kLabel) return;
  vx::fuzz::CodeRunner::Flow flow;
  try {
    flow = runner.run_record(record);
  } catch (const vx::Failure&) {
    return;  // a colour, a cursor position: the platform's to refuse
  }
  if (flow == vx::fuzz::CodeRunner::Flow::kRuntimeError)
    vx::fuzz::oracle_failed(kTarget, "accepted by the compiler, malformed at run time: " + printable(line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = vx::fuzz::as_text(data, size);
  vx::StringOutput out;
  vx::CocWriter<vx::StringOutput> writer(out);
  writer.write_header();
  vx::Console console(vx::fuzz::quiet_console());
  vx::fuzz::RecordingCommands commands;
  vx::fuzz::CodeRunner runner(console, commands.runner(), 1000);

  bool whole_file_checked = true;
  bool condition_pending = false;  // a condition record waits for its record
  int records = 0;
  std::string_view current_line;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    const vx::Translation t = vx::compile_line(writer, line, current_line);
    if (current_line != t.line) vx::fuzz::oracle_failed(kTarget, "the report line is not the translated text");
    const bool safe = record_safe(line);
    whole_file_checked = whole_file_checked && safe;
    if (!t.conditions.empty()) condition_pending = true;
    if (t.result == vx::Translation::Result::kEnd) break;
    if (t.result == vx::Translation::Result::kCodeRecord ||
        t.result == vx::Translation::Result::kLabelRecord) {
      ++records;
      condition_pending = false;
      if (safe) check_accepted(t, line, runner);
    }
  }
  writer.write_end_marker();
  // A condition record in front of the end marker swallows it (a damaged
  // end, as documented for the format): nothing to compare then.
  if (whole_file_checked && !condition_pending) check_groups(out.bytes(), records);
  return 0;
}
