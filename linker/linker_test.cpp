// The linker's pure pieces: header fields, the executable name, the mode.
#include "linker/linker.h"

#include <gtest/gtest.h>

#include "common/host_files.h"
#include "core/failure.h"

namespace vx {
namespace {

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

TEST(HeaderField, TakesTheTextBehindTheKeyUpToTheFirstHash) {
  struct Case {
    std::string line;
    std::size_t key_length;
    std::string field;
  };
  const Case cases[] = {
      {"Runtime_Module=vxrun10.lib#", kRuntimeModuleKeyLength, "vxrun10.lib"},
      {"Program_Type=EXE#", kProgramTypeKeyLength, "EXE"},
      // The key is skipped, never compared.
      {"xxxxxxxxxxxxxxxmy.lib#", kRuntimeModuleKeyLength, "my.lib"},
      {"Runtime_Module=a#b#", kRuntimeModuleKeyLength, "a"},
      {"Runtime_Module=#", kRuntimeModuleKeyLength, ""},
      // The "#" as the 253rd character behind the key is the last accepted.
      {"Program_Type=" + repeated('t', 252) + "#", kProgramTypeKeyLength, repeated('t', 252)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<std::string> field = header_field(c.line, c.key_length);
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(*field, c.field);
  }
}

TEST(HeaderField, GivesNothingWithoutHashAmongTheFirst253) {
  const std::string lines[] = {
      "Runtime_Module=vxrun10.lib",
      "Runtime_Module=",                // 15 characters: nothing behind the key
      "Runtime_Mod#",                   // the "#" lies inside the key
      "",
      "Runtime_Module=" + repeated('r', 253) + "#",  // the 254th
      "Runtime_Module=" + repeated('r', 400) + "#",
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(header_field(line, kRuntimeModuleKeyLength).has_value());
  }
}

TEST(ExecutableName, CutsThreeCharactersAndAddsTheType) {
  struct Case {
    std::string coc_name, program_type, executable;
  };
  const Case cases[] = {
      {"hello.coc", "exe", "hello.exe"},
      {"HELLO.COC", "exe", "HELLO.exe"},
      {"hello", "exe", "heexe"},
      {"sub/x.coc", "com", "sub/x.com"},
      {"abc", "exe", "exe"},
      {"a.coc", "", "a."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coc_name);
    EXPECT_EQ(executable_name(c.coc_name, c.program_type), c.executable);
  }
}

TEST(ExecutableName, FailsForFewerThanThreeCharacters) {
  for (std::string name : {"", "a", "ab"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(executable_name(name, "exe"), Failure);
  }
}

TEST(LinkMode, FollowsTheRuntimeModuleNameAndTheType) {
  EXPECT_EQ(link_mode("vxrun10.lib", "exe"), LinkMode::kRuntime);
  EXPECT_EQ(link_mode("vxrun10.lib", "com"), LinkMode::kRuntime);
  EXPECT_EQ(link_mode("None", "com"), LinkMode::kRuntime);  // only "none" as written
  EXPECT_EQ(link_mode("none", "com"), LinkMode::kPlain);
  EXPECT_EQ(link_mode("none", "exe"), LinkMode::kCodeArray);
  EXPECT_EQ(link_mode("none", ""), LinkMode::kCodeArray);
}

// VX_TARGET: unset or empty the host's system, a known target in any letter
// case, nothing for any other value (it would name a folder).
TEST(LinkTarget, KnownTargetsOnly) {
  const std::string host(host::host_system());
  const struct {
    const char* setting;
    std::optional<std::string> target;
  } cases[] = {
      {nullptr, host},
      {"", host},
      {"windows", "windows"},
      {"Windows", "windows"},
      {"LINUX", "linux"},
      {"amiga", std::nullopt},
      {"../windows", std::nullopt},
      {"windows ", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    EXPECT_EQ(link_target(c.setting), c.target);
  }
}

}  // namespace
}  // namespace vx
