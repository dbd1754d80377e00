// Failure of a platform operation, and the one place that reports a failure
// that no handler caught.
//
// Every platform service of the tool chain (console, keyboard, files, shell)
// reports a failing operation by throwing `Failure`. A program arms an error
// handler by running a stretch of its main sequence inside `try`; the `catch`
// is the handler. A failure outside any such stretch reaches `main`, which
// prints the diagnostic with `report_unhandled` and exits non-zero.
#pragma once

#include <stdexcept>
#include <string>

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

/// Exit status after a failure that no handler caught, and after a report
/// that ends a program as failed.
inline constexpr int kExitFailure = 1;

/// Writes the one-line diagnostic "program: operation: reason" to stderr.
void report_unhandled(const char* program, const Failure& failure);

/// The system's text for the last failed call (errno): a Failure's reason.
std::string errno_text();
/// Writes "program: end of input" to stderr.
void report_input_ended(const char* program);

}  // namespace vx
