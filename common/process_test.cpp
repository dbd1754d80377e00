// What every program's start and end rely on, on every host: running out of
// memory is a Failure, and a standard output closed at start fails at its
// first write, once, and ends the run. (The hosts' own cases are in
// process_<host>_test.cpp.)
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "common/console.h"
#include "core/failure.h"

namespace vx {
namespace {

TEST(OutOfMemory, IsAFailureAndABadAlloc) {
  install_out_of_memory_handler();
  const std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, nullptr);
  try {
    handler();  // what a failed allocation calls
    FAIL() << "the handler came back";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.operation(), "allocate memory");
    EXPECT_EQ(failure.reason(), "out of memory");
    EXPECT_NE(dynamic_cast<const std::bad_alloc*>(&failure), nullptr);
  }
#if !defined(__SANITIZE_ADDRESS__)
  // A real allocation that cannot be had (the sanitizer stops the program
  // at one instead).
  // (::operator new itself: a new-expression may be left out when its
  // memory is never used.)
  EXPECT_THROW(::operator delete(::operator new(std::size_t{1} << 62)), Failure);
#endif
  std::set_new_handler(nullptr);
}

TEST(ConsoleOutput, AnOutputClosedAtStartFailsOnceAndDropsTheRest) {
  Console::Options options;
  options.out_fd = -1;  // what run_program gives a standard output closed at start
  options.real_time = false;
  Console console(options);
  console.print_text("x");
  try {
    console.flush();
    FAIL() << "no failure";
  } catch (const OutputLost& lost) {
    EXPECT_EQ(lost.failure().operation(), "write standard output");
    EXPECT_EQ(lost.failure().reason(), std::strerror(EBADF));
  }
  console.print_line("dropped");
  EXPECT_THROW(console.flush(), OutputLost);
  EXPECT_NO_THROW(console.finish());
  EXPECT_EQ(console.write_failures().size(), 1u);
}

}  // namespace
}  // namespace vx
