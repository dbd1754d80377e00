// The diagnostic for a failure that no handler caught, the reason of a
// failed system call, and the allocation failure that becomes a Failure.
#include "core/failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/display_text.h"

namespace vx {

namespace {

// A failed allocation throws OutOfMemory, which allocates its texts: when
// even those cannot be had, the allocation that fails inside this handler
// throws a plain std::bad_alloc instead of coming back here.
bool g_in_handler = false;

void on_allocation_failure() {
  if (g_in_handler) throw std::bad_alloc();
  g_in_handler = true;
  struct Leave {
    ~Leave() { g_in_handler = false; }
  } leave;
  throw OutOfMemory();
}

}  // namespace

void install_out_of_memory_handler() { std::set_new_handler(on_allocation_failure); }

void report_unhandled(const char* program, const Failure& failure) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s: %s\n", program, terminal_safe(failure.operation()).c_str(),
               terminal_safe(failure.reason()).c_str());
}

void report_cannot_open(const char* program, std::string_view name, std::string_view reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s: %s\n", program, terminal_safe(name).c_str(), terminal_safe(reason).c_str());
}

namespace {

// The host's words (use_error_text): set before main, read after.
struct ErrorWords {
  int error;
  const char* text;
};
ErrorWords g_error_words[4];
int g_error_word_count = 0;

}  // namespace

void use_error_text(int error, const char* text) {
  if (g_error_word_count < 4) g_error_words[g_error_word_count++] = {error, text};
}

std::string errno_text() {
  const int error = errno;
  for (int i = 0; i < g_error_word_count; ++i)
    if (g_error_words[i].error == error) return g_error_words[i].text;
  return std::strerror(error);
}

bool out_of_descriptors(const Failure& failure) {
  return failure.reason() == std::strerror(EMFILE) || failure.reason() == std::strerror(ENFILE);
}
void report_input_ended(const char* program) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: end of input\n", program);
}

}  // namespace vx
