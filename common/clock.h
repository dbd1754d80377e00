// The time the host layer measures waits and file checks with.
#pragma once

#include <chrono>

namespace vx {

/// Milliseconds on a steady clock (never set back); only differences mean
/// anything.
inline long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vx
