// The trace of VX_TRACE: on stderr or appended to a file.
#include "common/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx {

Trace::Trace(Console& console) : console_(console) {
  const char* setting = std::getenv("VX_TRACE");
  if (!setting || !*setting || std::strcmp(setting, "0") == 0) return;
  if (std::strcmp(setting, "1") == 0) {
    fd_ = 2;
    return;
  }
  // The user's own file: opening it is what the setting asks for.
  fd_ = ::open(setting, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    std::fprintf(stderr, "VX_TRACE: cannot open %s: %s\n", setting, std::strerror(errno));
    return;
  }
  own_fd_ = true;
}

Trace::~Trace() {
  if (own_fd_) ::close(fd_);
}

void Trace::write(std::string_view where, std::string_view text) {
  if (fd_ == 2) console_.flush();
  line_.assign("+ ");
  line_.append(where).append(": ").append(text).push_back('\n');
  std::size_t done = 0;
  while (done < line_.size()) {
    ssize_t n = ::write(fd_, line_.data() + done, line_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk or a closed pipe loses trace lines only
    done += static_cast<std::size_t>(n);
  }
}

std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace vx
