// The command interpreter and started programs (process_*.cpp). Every
// failing operation throws Failure (core/failure.h).
#pragma once

#include <string>
#include <vector>

namespace vx {

/// Runs `command` through the command interpreter and waits for it; its
/// outcome is not reported, except that a command ended by an interrupt
/// (SIGINT or SIGQUIT; Windows: Ctrl-C, Ctrl-Break) ends this program too,
/// as an interrupt does (terminal::end_as_interrupted). POSIX: $COMSPEC -c,
/// else /bin/sh -c; Windows: %COMSPEC% /c (cmd.exe when unset), the line as
/// it is. Throws Failure when the interpreter itself cannot be started.
void shell_run(const std::string& command);

/// Starts `program` directly (no shell) with `args` as single arguments and
/// waits. A program name without a directory part is looked up on PATH.
/// Returns its exit status (128 + signal when killed; 130 on Windows when
/// Ctrl-C ended it). Throws Failure when it cannot be started.
int start_program(const std::string& program, const std::vector<std::string>& args);

/// True for the exit status of a program that an interrupt ended (130 or
/// 131: SIGINT, SIGQUIT), whether it was killed or ended itself so.
bool interrupt_status(int status);

}  // namespace vx
