// The frame every program's main runs in: the console, the signal handlers,
// the diagnostic for a failure that no handler caught, the exit status.
#pragma once

#include "common/console.h"
#include "common/failure.h"
#include "common/shell_files.h"
#include "common/terminal.h"

#include <cstdio>
#include <cstring>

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
/// this frame gets the one-line diagnostic and exit status kExitFailure. The
/// console is finished (screen file, terminal mode and colours) at every end.
/// A read after the end of input (InputEnded) ends the program with the
/// line "program: end of input" on stderr and exit status kExitFailure.
template <typename Body>
int run_program(const char* program, Body&& body) {
  terminal::install_signal_handlers();
  Console console;
  note_small_terminal(program, console);
  int status;
  try {
    status = body(console);
  } catch (const Failure& failure) {
    console.flush();
    report_unhandled(program, failure);
    status = kExitFailure;
  } catch (const InputEnded&) {
    console.flush();
    report_input_ended(program);
    status = kExitFailure;
  }
  console.finish();
  return status;
}

}  // namespace vx
