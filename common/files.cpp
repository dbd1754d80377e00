// What the hosts share of files as entries: deleting an old output, and
// when a file's stamp tells every later change.
#include "common/files.h"

#include <algorithm>
#include <cerrno>

#include "common/host_files.h"
#include "common/paths.h"

namespace vx {

bool delete_old_file(const std::string& name, std::string_view typed) {
  return host::remove_file(resolve_name(name, false, typed)) || errno == ENOENT;
}

bool stamp_is_settled(const FileStamp& stamp, std::int64_t now_ns) {
  // File systems keep times in steps: of the kernel's clock tick (a few
  // milliseconds) where they keep finer times, else of one or two seconds.
  // A change within the step of the last one keeps the times.
  constexpr std::int64_t kNanoseconds = 1000000000;
  constexpr std::int64_t kTickStep = kNanoseconds / 20, kSecondsStep = 2 * kNanoseconds;
  const bool whole_seconds = stamp.modified_ns % kNanoseconds == 0 && stamp.changed_ns % kNanoseconds == 0;
  const std::int64_t step = whole_seconds ? kSecondsStep : kTickStep;
  // A time in the future (a file dated ahead, a clock set back) tells every
  // change too: a change moves it to the present.
  const auto recent = [&](std::int64_t time_ns) { return time_ns >= now_ns - step && time_ns <= now_ns + step; };
  return !recent(stamp.modified_ns) && !recent(stamp.changed_ns);
}

}  // namespace vx
