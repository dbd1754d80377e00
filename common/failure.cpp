// The diagnostic for a failure that no handler caught, and the reason of a
// failed system call.
#include "common/failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vx {

void report_unhandled(const char* program, const Failure& failure) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s: %s\n", program, failure.operation().c_str(),
               failure.reason().c_str());
}

std::string errno_text() { return std::strerror(errno); }
void report_input_ended(const char* program) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: end of input\n", program);
}

}  // namespace vx
