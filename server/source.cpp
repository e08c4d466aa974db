/*
 * Turns an address into the text its limits are counted under, and thins each source's log lines
 * by counting them in windows of EveryMs.
 */
#include "server/source.h"

#include <arpa/inet.h>

#include <array>
#include <cstring>

namespace server {

std::string SourceOf(std::string_view address) {
  const std::string text(address);
  std::array<uint8_t, 16> bytes{};
  if (inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) return text;
  char out[INET6_ADDRSTRLEN] = {};
  static constexpr uint8_t Mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(bytes.data(), Mapped, sizeof Mapped) == 0) {
    inet_ntop(AF_INET, bytes.data() + 12, out, sizeof out);
    return out;
  }
  // Clearing the low 64 bits makes 2001:db8:1:2::5 and 2001:db8:1:2::9 both count as
  // 2001:db8:1:2::/64.
  std::fill(bytes.begin() + 8, bytes.end(), uint8_t{0});
  inet_ntop(AF_INET6, bytes.data(), out, sizeof out);
  return std::string(out) + "/64";
}

std::optional<std::string> TLogGate::Line(const std::string& source, std::string_view line,
                                          int64_t now) {
  // Sources quiet for a while are forgotten, so the map is as large as the
  // sources of the last few windows.
  if (now - LastSweep >= EveryMs) {
    LastSweep = now;
    std::erase_if(Sources, [&](const auto& s) { return now - s.second.Start >= 2 * EveryMs; });
  }
  TSource& s = Sources[source];
  // A new entry's Start is 0, not a real time, so Written == 0 opens its window at now.
  if (s.Written == 0 || now - s.Start >= EveryMs) {
    s.Start = now;
    s.Written = 0;
  }
  if (s.Written >= Burst) {
    s.Left += 1;
    return std::nullopt;
  }
  s.Written += 1;
  std::string text(line);
  // With Burst 2, five lines in one window leave Left at 3, which the next window's first line
  // reports.
  if (s.Left > 0) text += " (and " + std::to_string(s.Left) + " more from there not logged)";
  s.Left = 0;
  return text;
}

}  // namespace server
