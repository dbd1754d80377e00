// Tests of the compiler's names: output name, linker choice (the input name
// is file_name_from_tail's, tested with the common layer).
#include "compiler/compiler_driver.h"

#include <gtest/gtest.h>

#include "common/test_host.h"

#include <cstdlib>

namespace vx {
namespace {

TEST(CompilerNames, OutputName) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"hello.vx", "hello.coc"},
      {"prog.txt", "prog.tcoc"},
      {"ab", "coc"},
      {"dir/a b.vx", "dir/a b.coc"},
      {"None", "Nococ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(output_name_for(c.input), c.output);
  }
  EXPECT_THROW(output_name_for("x"), Failure);
  EXPECT_THROW(output_name_for(""), Failure);
}

TEST(CompilerNames, LinkerFromEnvironment) {
  test_host::set_environment("VX_LINKER", "/opt/link me");
  EXPECT_EQ(linker_program(), "/opt/link me");
  test_host::unset_environment("VX_LINKER");
  EXPECT_NE(linker_program(), "");
}

}  // namespace
}  // namespace vx
