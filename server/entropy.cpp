/*
 * Draws random bytes from the kernel and shapes them into table codes, seat tokens and the seed of
 * a table's engine. FillRandom feeds all three, and when it throws, none of them comes out. Codes
 * and prefixes are checked against the same alphabet that NewCode draws from.
 */
#include "server/entropy.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

namespace server {

namespace {
constexpr std::string_view Alphabet = "abcdefghijkmnpqrstuvwxyz23456789";
static_assert(Alphabet.size() == 32);
}  // namespace

void FillRandom(std::span<uint8_t> out) {
  size_t done = 0;
  // getrandom may give fewer bytes than asked, so the loop goes on from done; a signal only means
  // another try.
  while (done < out.size()) {
    const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom failed");
    }
    done += static_cast<size_t>(got);
  }
}

// Does not check the prefix: pass one that ValidPrefix accepts, or none. A byte of 200 gives index
// 8, an i.
std::string NewCode(std::string_view prefix) {
  std::array<uint8_t, CodeLength> bytes{};
  FillRandom(bytes);
  std::string code(prefix);
  // 256 is a multiple of 32, so each letter is uniform.
  for (size_t i = code.size(); i < CodeLength; ++i) code += Alphabet[bytes[i] % Alphabet.size()];
  return code;
}

bool ValidPrefix(std::string_view prefix) {
  return !prefix.empty() && prefix.size() <= MaxPrefix && std::ranges::all_of(prefix, [](char c) {
    return Alphabet.find(c) != std::string_view::npos;
  });
}

bool ValidCode(std::string_view code) {
  return code.size() == CodeLength && std::ranges::all_of(code, [](char c) {
           return Alphabet.find(c) != std::string_view::npos;
         });
}

online::TToken TEntropyTokens::Next() {
  online::TToken token{};
  FillRandom(token);
  return token;
}

TTableRandom::TTableRandom() {
  std::array<uint32_t, 8> words{};
  FillRandom(std::span(reinterpret_cast<uint8_t*>(words.data()), sizeof words));
  std::seed_seq seed(words.begin(), words.end());
  Engine.seed(seed);
}

// n must be at least 1, since 0 - 1 wraps to the largest uint32_t.
uint32_t TTableRandom::Random(uint32_t n) {
  return std::uniform_int_distribution<uint32_t>(0, n - 1)(Engine);
}

}  // namespace server
