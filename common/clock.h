// The time the host layer measures waits and file checks with, and the real
// time that file stamps are compared with.
#pragma once

#include <chrono>

namespace vx {

/// Milliseconds on a steady clock (never set back); only differences mean
/// anything.
inline long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/// Nanoseconds of real time since 1970, the clock file times are taken by.
inline long long now_real_ns() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace vx
