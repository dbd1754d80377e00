// The trace of VX_TRACE: on stderr or appended to a file.
#include "common/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/environment.h"
#include "core/display_text.h"
#include "common/host_files.h"
#include "common/terminal.h"
#include "core/failure.h"

namespace vx {

Trace::Trace(Console& console) : console_(console) {
  const char* setting = environment("VX_TRACE");
  if (!setting || !*setting || std::strcmp(setting, "0") == 0) return;
  if (std::strcmp(setting, "1") == 0) {
    fd_ = 2;
    return;
  }
  // The user's own file, appended to (a FIFO or a terminal written as a
  // stream); a link planted under the name is not written through.
  fd_ = host::open_file(setting, host::OpenFor::kAppendNoLink);
  if (fd_ < 0) {
    const std::string reason = errno == ELOOP ? "is a symbolic link, which is not written through" : errno_text();
    std::fprintf(stderr, "VX_TRACE: cannot open %s: %s\n", terminal_safe(setting).c_str(), reason.c_str());
    return;
  }
  own_fd_ = true;
}

Trace::~Trace() {
  if (own_fd_) host::close_file(fd_);
}

void Trace::write(std::string_view where, std::string_view text) {
  if (fd_ == 2) console_.flush();
  line_.assign("+ ");
  // The script's bytes cannot act on the terminal the trace may reach.
  line_.append(terminal_safe(where)).append(": ").append(terminal_safe(text)).push_back('\n');
  std::size_t done = 0;
  while (done < line_.size()) {
    const long long n = fd_ == 2 ? terminal::write_output(fd_, line_.data() + done, line_.size() - done)
                                 : host::write_file(fd_, line_.data() + done, line_.size() - done);
    if (n <= 0) {
      // A full disk, a closed pipe: the trace ends here, and the run ends
      // as failed once it is over, with one line that says why.
      const std::string where = fd_ == 2 ? "standard error" : "file " + std::string(environment("VX_TRACE"));
      console_.add_write_failure(Failure("write trace " + where, n < 0 ? errno_text() : "nothing written"));
      if (own_fd_) host::close_file(fd_);
      own_fd_ = false;
      fd_ = -1;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace vx
