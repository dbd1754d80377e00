// The runtime module's reading of a code section: groups read once, the
// label records indexed as their groups are read, the first equal one
// winning, and a search that ends where the reading of the records ends (the
// end marker, a damaged group, the end of the file).
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/paths.h"
#include "common/test_host.h"
#include "core/failure.h"
#include "language/coc_format.h"

namespace vx {
namespace {

std::string record(Statement kind, std::string_view operand = {}) {
  return code_record(static_cast<unsigned char>(statement_info(kind).opcode), operand);
}
std::string label(std::string_view name) { return label_record("%" + std::string(name)); }

// A code section of these groups, each closed by the group marker but the
// last, closed by the end marker (unless `cut`: it too has the group marker,
// and the file ends behind it).
std::string section(const std::vector<std::string>& groups, bool cut = false) {
  std::string bytes;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const bool last = i + 1 == groups.size();
    bytes += groups[i];
    bytes += last && !cut ? kEndMarker : kGroupMarker;
    bytes += "\r\n";
  }
  return bytes;
}

struct Ran {
  std::string status;  // "0", "1" (the runtime error report) or "failure"
  std::string row1;    // the screen's first row, without trailing blanks
};

Ran run_section(const std::string& code, long take_limit = 0) {
  const std::string folder = test_host::make_scratch_folder("vx_runtime_");
  const std::string name = join_path(folder, "program.exe");
  const std::string module = "module";  // the code starts behind it
  std::ofstream(name, std::ios::binary) << module << code;
  Console::Options options;
  options.out_fd = test_host::null_descriptor();
  options.real_time = false;
  Ran ran;
  {
    Console console(options);
    Runtime runtime(console, [](const std::string&) {});
    runtime.set_code(name, static_cast<long>(module.size()) + 1);
    runtime.set_take_limit(take_limit);
    try {
      ran.status = std::to_string(runtime.run(""));
    } catch (const Failure&) {
      ran.status = "failure";
    }
    std::string dump = console.screen_dump();
    ran.row1 = dump.substr(0, 80);
    ran.row1.erase(ran.row1.find_last_not_of(' ') + 1);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return ran;
}

TEST(RuntimeLabels, TheFirstEqualLabelRecordWins) {
  const std::string halt = record(Statement::kHalt);
  const auto echo = [](std::string_view text) { return record(Statement::kEcho, " " + std::string(text)); };
  const struct {
    const char* name;
    std::string code;
    Ran expected;
  } cases[] = {
      {"the first of two", section({record(Statement::kGoto, "x"), label("x") + echo("first") + halt,
                                    label("x") + echo("second") + halt}),
       {"0", "first"}},
      {"two in one group", section({record(Statement::kGoto, "x") + label("x") + echo("first") + label("x") +
                                    echo("second") + halt}),
       {"0", "firstsecond"}},
      {"read on to a later group", section({record(Statement::kGoto, "y"), echo("no"), echo("still no"),
                                            label("y") + echo("yes") + halt}),
       {"0", "yes"}},
      {"behind the end marker", section({record(Statement::kGoto, "z")}) + section({label("z") + echo("found")}),
       {"0", ""}},
      {"letter case counts", section({record(Statement::kGoto, "x"), label("X") + echo("upper") + halt}),
       {"0", ""}},
      // A label record right behind a condition record belongs to it.
      {"behind a condition", section({record(Statement::kGoto, "c"),
                                      condition_record("[a]='b'") + label("c") + echo("no") + halt}),
       {"0", ""}},
      {"a damaged group first", section({record(Statement::kGoto, "d"), echo("x") + "\x3Eunended",
                                         label("d") + echo("found") + halt}),
       {"1", "Runtime error in program "}},
      {"found before a damaged group", section({record(Statement::kGoto, "e"), label("e") + echo("found") + halt,
                                                echo("x") + "\x3Eunended"}),
       {"0", "found"}},
      {"the file ends first", section({record(Statement::kGoto, "f"), echo("x")}, true), {"failure", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran ran = run_section(c.code);
    EXPECT_EQ(ran.status, c.expected.status);
    // The report names the program's path, which is this test's.
    EXPECT_EQ(c.expected.status == "1" ? ran.row1.substr(0, c.expected.row1.size()) : ran.row1, c.expected.row1);
  }
}

TEST(RuntimeLabels, JumpsBackAndForthFindTheirLabels) {
  // DEC [n]; %top; CALCVAR [n]=[n]+'1'; IF NOT [n]=' 3' GOTO top; GOTO out;
  // %top (a second one, never reached); %out; ECHO [n]: n counts to 3.
  const std::string code = section({
      record(Statement::kDeclare, "[n]") + label("top"),
      record(Statement::kCalc, "[n]=[n]+'1'"),
      condition_record("NOT [n]=' 3'") + record(Statement::kGoto, "top") + record(Statement::kGoto, "out"),
      label("top") + record(Statement::kEcho, " never"),
      label("out") + record(Statement::kEcho, " [n]"),
  });
  const Ran ran = run_section(code);
  EXPECT_EQ(ran.status, "0");
  EXPECT_EQ(ran.row1, " 3");
}

// The take limit ends a program that never ends, counting every take: code
// and label records and the group markers.
TEST(RuntimeLimits, TheTakeLimitCountsEveryTake) {
  // DEC [n] | %again | CALCVAR [n]=[n]+'1' | ECHO [n] | (group marker) |
  // GOTO again, and again: takes 1 to 6, then 4 a pass from take 7 on
  // (the label record passed over).
  const std::string code = section({
      record(Statement::kDeclare, "[n]") + label("again") + record(Statement::kCalc, "[n]=[n]+'1'") +
          record(Statement::kEcho, " [n]"),
      record(Statement::kGoto, "again"),
  });
  const struct {
    long limit;
    const char* row1;
  } cases[] = {{3, ""}, {4, " 1"}, {7, " 1"}, {8, " 1 2"}, {12, " 1 2 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const Ran ran = run_section(code, c.limit);
    EXPECT_EQ(ran.status, "0");
    EXPECT_EQ(ran.row1, c.row1);
  }
}

}  // namespace
}  // namespace vx
