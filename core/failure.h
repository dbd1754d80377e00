// Failure of a platform operation, and the one place that reports a failure
// that no handler caught.
//
// Every platform service of the tool chain (console, keyboard, files, shell)
// reports a failing operation by throwing `Failure`. A program arms an error
// handler by running a stretch of its main sequence inside `try`; the `catch`
// is the handler. A failure outside any such stretch reaches `main`, which
// prints the diagnostic with `report_unhandled` and exits non-zero.
//
// Two kinds are set apart: running out of memory is a Failure like any
// other (OutOfMemory), and losing the console's output is none (OutputLost):
// no handler can report anything after it, so it ends the program.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

class Failure : public std::runtime_error {
 public:
  Failure(std::string operation, std::string reason)
      : std::runtime_error(operation + ": " + reason),
        operation_(std::move(operation)),
        reason_(std::move(reason)) {}
  const std::string& operation() const { return operation_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string operation_;
  std::string reason_;
};

/// Thrown by the console when a program reads again after a read that met
/// the end of its input: the program ends ("end of input" on stderr, exit
/// status kExitFailure) instead of reading nothing for ever. Not a Failure,
/// so that no error handler of a program takes it for one of its own.
struct InputEnded {};

/// An output file could not be made: not created, written, closed or put in
/// place (a full disk, too many open files, a read-only folder, a link in
/// the way, a file copied onto itself). A program that reports these apart
/// from other failures catches it first.
class OutputFailure : public Failure {
 public:
  using Failure::Failure;
};

/// An allocation failed. Thrown by the allocation itself (once
/// install_out_of_memory_handler ran), so that the error handler armed at
/// that moment takes it as the failure of the operation that needed the
/// memory. It is a std::bad_alloc too, as a failed allocation's exception
/// must be.
class OutOfMemory : public Failure, public std::bad_alloc {
 public:
  OutOfMemory() : Failure("allocate memory", "out of memory") {}
  const char* what() const noexcept override { return Failure::what(); }
};

/// Makes every failed allocation throw OutOfMemory (std::set_new_handler).
void install_out_of_memory_handler();

/// The console's output (stdout) could not be written: a full disk, a
/// reader that went away, a closed descriptor. It is no Failure, so no
/// error handler catches it: the program ends, and run_program reports it.
class OutputLost : public std::exception {
 public:
  explicit OutputLost(Failure failure) : failure_(std::move(failure)) {}
  const Failure& failure() const { return failure_; }
  const char* what() const noexcept override { return failure_.what(); }

 private:
  Failure failure_;
};

/// Exit status after a failure that no handler caught, and after a report
/// that ends a program as failed.
inline constexpr int kExitFailure = 1;

/// Writes the one-line diagnostic "program: operation: reason" to stderr.
void report_unhandled(const char* program, const Failure& failure);

/// Writes "program: name: reason" to stderr, for a file the user named that
/// cannot be opened (beside the program's own report on stdout).
void report_cannot_open(const char* program, std::string_view name, std::string_view reason);

/// The system's text for the last failed call (errno): a Failure's reason.
std::string errno_text();

/// The host's own words for one errno value, which errno_text() then gives
/// instead of the C library's (Windows: EBUSY, a file that another program
/// holds open). Called before main, by the host's files; at most four.
void use_error_text(int error, const char* text);

/// True when the failure's cause is that no file descriptor was left (the
/// process's limit or the system's): a report that says "not found" then
/// names the real cause on stderr too (report_unhandled).
bool out_of_descriptors(const Failure& failure);

/// Writes "program: end of input" to stderr.
void report_input_ended(const char* program);

}  // namespace vx
