#pragma once

// Who a connection comes from, as the limits per address count it, and how
// often the log hears about one source. No network here: addresses as text.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The source an address counts as: an IPv4 address itself (also when written
// as IPv6, ::ffff:a.b.c.d); for IPv6 its /64, which one subscriber holds
// whole, written "2001:db8:1:2::/64". Anything else is returned as it is.
std::string SourceOf(std::string_view address);

// A log line per source now and then: a source that passes its limits
// thousands of times a second writes a few lines, with how many it left out.
class TLogGate {
 public:
  TLogGate(int64_t everyMs, int burst) : EveryMs(everyMs), Burst(burst) {}
  // The line to write, or nothing if this source has had its say lately.
  std::optional<std::string> Line(const std::string& source, std::string_view line, int64_t now);

 private:
  struct TSource {
    int64_t Start = 0;
    int Written = 0;
    int64_t Left = 0;  // lines not written since the last that was
  };
  int64_t EveryMs;
  int Burst;
  std::map<std::string, TSource, std::less<>> Sources;
  int64_t LastSweep = 0;
};

}  // namespace server
