// The frame every program's main runs in: the standard descriptors, the
// console, the signal handlers, the diagnostic for a failure that no handler
// caught, the exit status.
#pragma once

#include "common/console.h"
#include "common/environment.h"
#include "common/files.h"
#include "common/terminal.h"
#include "core/failure.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace vx {

/// The tools' own pacing waits: skipped when VX_FAST=1 (script PAUSE and
/// the statements of compiled programs are not affected).
inline void pacing_wait(Console& console, long seconds) {
  const char* fast = environment("VX_FAST");
  if (fast && std::strcmp(fast, "1") == 0) return;
  console.sleep_seconds(seconds);
}

/// On a terminal smaller than the 80x25 screen, one line on stderr says so
/// (the size found and the size needed). Programs that this one starts
/// inherit the terminal and are told (through the environment) not to say it
/// again.
inline void note_small_terminal(const char* program, const Console& console) {
  constexpr const char* kTold = "VX_SMALL_TERMINAL_TOLD";
  int columns = 0, rows = 0;
  if (!console.small_terminal(columns, rows) || environment(kTold)) return;
  std::fprintf(stderr, "%s: the terminal has %dx%d cells, the screen needs %dx%d: what lies beyond is not shown\n",
               program, columns, rows, Console::kColumns, Console::kRows);
  set_environment(kTold, "1");
}

/// Runs `body(console)` and returns its exit status; a Failure that reaches
/// this frame (running out of memory included) gets the one-line diagnostic
/// and exit status kExitFailure. A read after the end of input (InputEnded)
/// ends the program with the line "program: end of input" on stderr and exit
/// status kExitFailure. The console is finished (screen file, terminal mode
/// and colours) at every end; output that could not be written (the
/// console's, the screen file) gets its diagnostic and kExitFailure too.
template <typename Body>
int run_program(const char* program, Body&& body) {
  install_out_of_memory_handler();
  const ClosedStandardStreams closed = reopen_closed_standard_streams();
  terminal::install_signal_handlers();
  Console::Options options = Console::from_environment();
  // A standard output that was closed fails at the first write, as it would
  // have: the null device only keeps its number from other files.
  if (closed.output) options.out_fd = -1;
  Console console(options);
  note_small_terminal(program, console);
  int status = kExitFailure;
  // What was written before the end's diagnostic goes first; a console
  // output lost on the way is reported below.
  auto flush_before_report = [&console] {
    try {
      console.flush();
    } catch (const OutputLost&) {
    }
  };
  try {
    try {
      status = body(console);
    } catch (const Failure& failure) {
      flush_before_report();
      report_unhandled(program, failure);
      status = kExitFailure;
    } catch (const InputEnded&) {
      flush_before_report();
      report_input_ended(program);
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
