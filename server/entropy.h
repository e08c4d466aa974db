#pragma once

// The server's unguessable numbers: table codes, seat tokens and each
// table's deal all come from the system's random source.
#include <cstdint>
#include <random>
#include <span>
#include <string>

#include "game/random.h"
#include "server/table.h"

namespace server {

// Fills `out` from getrandom(2).
void FillRandom(std::span<uint8_t> out);

// A table's code: CodeLength letters of a 32-letter alphabet, 5 random bits
// each, and no letter that reads as another (no l, o, 0, 1). A process
// behind a proxy begins its codes with a prefix of its own, so that the
// proxy sends a table's sockets to the process that holds it; each letter
// of it is 5 random bits fewer, and MaxPrefix leaves 40.
constexpr size_t CodeLength = 10;
constexpr size_t MaxPrefix = 2;
std::string NewCode(std::string_view prefix = {});
bool ValidCode(std::string_view code);
bool ValidPrefix(std::string_view prefix);

class TEntropyTokens : public TTokenSource {
 public:
  online::TToken Next() override;
};

// A table's chance: seeded with 256 bits, so that the cards a player sees
// do not give away the seed, and with it the stocks.
class TTableRandom : public TRandom {
 public:
  TTableRandom();
  uint32_t Random(uint32_t n) override;

 private:
  std::mt19937_64 Engine;
};

}  // namespace server
