#pragma once

// How many events came within one second: the one window every per-second
// limit of the server counts with (a table's messages, a connection's
// requests, a socket's frames).
#include <cstdint>

namespace server {

struct TRateWindow {
  int64_t Start = 0;
  int Count = 0;
  // Counts one event at `now` (milliseconds); true if it is over `max` in
  // the second that began with the first event after a second's quiet.
  bool Over(int64_t now, int max) {
    if (Count == 0 || now - Start >= 1000) {
      Start = now;
      Count = 0;
    }
    return ++Count > max;
  }
};

}  // namespace server
