// The frame every program's main runs in: the standard descriptors, the
// console, the signal handlers, the diagnostic for a failure that no handler
// caught, the exit status.
#pragma once

#include "common/console.h"
#include "common/failure.h"
#include "common/shell_files.h"
#include "common/terminal.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vx {

/// The tools' own pacing waits: skipped when VX_FAST=1 (script PAUSE and
/// the statements of compiled programs are not affected).
inline void pacing_wait(Console& console, long seconds) {
  const char* fast = std::getenv("VX_FAST");
  if (fast && std::strcmp(fast, "1") == 0) return;
  console.sleep_seconds(seconds);
}

/// Runs `body(console)` and returns its exit status; a Failure that reaches
/// this frame (running out of memory included) gets the one-line diagnostic
/// and exit status kExitFailure. The console is finished (screen file,
/// terminal mode) at every end; output that could not be written (the
/// console's, the screen file) gets its diagnostic and kExitFailure too.
template <typename Body>
int run_program(const char* program, Body&& body) {
  install_out_of_memory_handler();
  const ClosedStandardStreams closed = reopen_closed_standard_streams();
  terminal::install_signal_handlers();
  Console::Options options = Console::from_environment();
  // A standard output that was closed fails at the first write, as it would
  // have: /dev/null only keeps its number from other files.
  if (closed.output) options.out_fd = -1;
  Console console(options);
  int status = kExitFailure;
  try {
    try {
      status = body(console);
    } catch (const Failure& failure) {
      try {
        console.flush();
      } catch (const OutputLost&) {
        // Reported below, after this failure.
      }
      report_unhandled(program, failure);
      status = kExitFailure;
    } catch (const std::bad_alloc&) {
      // Out of memory where even the failure's own texts could not be had.
      std::fputs(program, stderr);
      std::fputs(": allocate memory: out of memory\n", stderr);
      status = kExitFailure;
    }
  } catch (const OutputLost&) {
    status = kExitFailure;  // reported below, with the screen file's failure
  }
  console.finish();
  for (const Failure& failure : console.write_failures()) {
    report_unhandled(program, failure);
    status = kExitFailure;
  }
  return status;
}

}  // namespace vx
