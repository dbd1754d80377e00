// The frame every program's main runs in: the console, the signal handlers,
// the diagnostic for a failure that no handler caught, the exit status.
#pragma once

#include "common/console.h"
#include "common/failure.h"
#include "common/shell_files.h"
#include "common/terminal.h"

#include <cstring>

namespace vx {

/// The tools' own pacing waits: skipped when VX_FAST=1 (script PAUSE and
/// the statements of compiled programs are not affected).
inline void pacing_wait(Console& console, long seconds) {
  const char* fast = environment("VX_FAST");
  if (fast && std::strcmp(fast, "1") == 0) return;
  console.sleep_seconds(seconds);
}

/// Runs `body(console)` and returns its exit status; a Failure that reaches
/// this frame gets the one-line diagnostic and exit status kExitFailure. The
/// console is finished (screen file, terminal mode) at every end.
template <typename Body>
int run_program(const char* program, Body&& body) {
  terminal::install_signal_handlers();
  Console console;
  int status;
  try {
    status = body(console);
  } catch (const Failure& failure) {
    console.flush();
    report_unhandled(program, failure);
    status = kExitFailure;
  }
  console.finish();
  return status;
}

}  // namespace vx
