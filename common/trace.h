// VX_TRACE: every statement written out before it runs, in the manner of
// sh -x: "+ WHERE: TEXT", one line each. VX_TRACE=1 writes on stderr, any
// other value names a file the lines are appended to; unset, empty or 0:
// no trace. What the program prints and its timing stay as they are.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"

namespace vx {

class Trace {
 public:
  /// The trace VX_TRACE asks for. A file that cannot be opened is reported
  /// in one line on stderr, and the run goes on without a trace.
  explicit Trace(Console& console);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  /// True when statements are traced: the one test in a line loop.
  bool on() const { return fd_ >= 0; }

  /// Writes "+ where: text" and a line end. On stderr the console's output
  /// is flushed first, so that a shared pipe gets both in their order.
  void write(std::string_view where, std::string_view text);

 private:
  Console& console_;
  int fd_ = -1;
  bool own_fd_ = false;
  std::string line_;
};

}  // namespace vx
