// The fuzz test's driver under libFuzzer's coverage guidance: the input's
// bytes make every choice, so an input that breaks an invariant replays it
// exactly. No toolkit is involved. Built only with clang, by the option QUORVANE_LIBFUZZER (see
// docs/testing.md).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/random.h"
#include "tests/fuzz/driver.h"

namespace {

// Every choice takes two bytes of the input; once they run out the game ends.
class TInputChoices : public TRandom {
 public:
  TInputChoices(const uint8_t* data, size_t size) : Data(data), Size(size) {}

  uint32_t Random(uint32_t n) override {
    if (Pos + 2 > Size) {
      Spent = true;
      return 0;
    }
    const uint32_t v = uint32_t{Data[Pos]} | uint32_t{Data[Pos + 1]} << 8;
    Pos += 2;
    return v % n;
  }

  bool Spent = false;

 private:
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The first four bytes seed the game's own generator: the deals, the
  // shuffles and the computers' timing.
  const uint32_t seed = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                        uint32_t{data[3]} << 24;
  TInputChoices choices(data + 4, size - 4);
  fuzz::TFuzzDriver driver(seed, choices);
  while (!choices.Spent) {
    if (!driver.Run(1)) {
      std::fprintf(stderr, "%s", driver.Report().c_str());
      std::abort();
    }
  }
  return 0;
}
