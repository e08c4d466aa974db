// libFuzzer: a table driven by a stream of events the input spells out
// (connections opening and closing, time passing, raw frames, well-formed
// messages, plays of the cards a seat is shown). After every event: every
// frame out decodes with the next number on an open connection, and every
// card is in exactly one place.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "game/random.h"
#include "online/codec.h"
#include "server/table.h"
#include "tests/online/ledger.h"

namespace {

using namespace online;

class TCountTokens : public server::TTokenSource {
 public:
  TToken Next() override {
    TToken t{};
    t[0] = ++Count;
    return t;
  }
  uint8_t Count = 0;
};

struct TPeer {
  bool Open = false;
  uint32_t OutSeq = 0;
  uint32_t InSeq = 0;
  TView View;
  TToken Token{};
};

class TInput {
 public:
  TInput(const uint8_t* data, size_t size) : Data(data), Size(size) {}
  bool More() const { return Pos < Size; }
  uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }

 private:
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
};

[[noreturn]] void Fail(const char* what, const std::string& detail = {}) {
  fprintf(stderr, "%s %s\n", what, detail.c_str());
  abort();
}

TMessage MakeMessage(TInput& in, const TPeer& peer) {
  switch (in.Byte() % 10) {
    case 0:
      return TJoin{std::string(1 + in.Byte() % 5, static_cast<char>('a' + in.Byte() % 26))};
    case 1:
      return TRejoin{in.Byte() % 2 ? peer.Token : TToken{}};
    case 2:
      return TTurn{peer.View.Deal};
    case 3:
      return TNewGame{};
    case 4:
      return TStopGame{};
    case 5:
      return TLevel{static_cast<uint8_t>(1 + in.Byte() % 10)};
    case 6:
      return TContinue{in.Byte() % 2 == 0};
    case 7:
      return TLeave{};
    default: {
      // A play of a card the seat is shown, or now and then of any card,
      // onto a pile that may fit.
      const auto slot = static_cast<uint8_t>(1 + in.Byte() % 5);
      uint8_t card = peer.View.Places[0][slot - 1];
      if (card == 0 || card > 40 || in.Byte() % 4 == 0)
        card = static_cast<uint8_t>(1 + in.Byte() % 40);
      uint8_t pile = 0;
      if (!IsOne(card)) {
        pile = static_cast<uint8_t>(1 + in.Byte() % 16);
        for (uint8_t p = 1; p <= 16; ++p)
          if (peer.View.Piles[p - 1] + 1 == card && in.Byte() % 2) pile = p;
      }
      return TPlay{peer.View.Deal, slot, card, pile};
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput in(data, size);
  TMtRandom random(in.Byte());
  TCountTokens tokens;
  server::TTable table(random, tokens);
  TCardLedger ledger;
  std::map<server::TConn, TPeer> peers;
  int64_t now = 0;
  constexpr server::TConn Conns = 6;

  while (in.More()) {
    const uint8_t op = in.Byte();
    const auto conn = static_cast<server::TConn>(1 + (op >> 3) % Conns);
    TPeer& peer = peers[conn];
    switch (op % 6) {
      case 0:
        // Opening an id that is open changes nothing at the table.
        if (!peer.Open) {
          peer = TPeer{};
          peer.Open = true;
        }
        table.Open(conn, now);
        break;
      case 1:
        if (peer.Open) {
          peer.Open = false;
          table.Closed(conn, now);
        }
        break;
      case 2:
        now += in.Byte() % 4 == 0 ? 61'000 : in.Byte() * 20;
        table.Tick(now);
        break;
      case 3: {
        if (!peer.Open) break;
        std::vector<uint8_t> frame(in.Byte() % 64);
        for (auto& b : frame) b = in.Byte();
        table.Receive(conn, frame, now);
        break;
      }
      default: {
        if (!peer.Open) break;
        const TMessage m = MakeMessage(in, peer);
        table.Receive(conn, Encode(m, ++peer.OutSeq), now);
        break;
      }
    }
    server::TOutbox out = table.TakeOutbox();
    for (const auto& send : out.Sends) {
      TPeer& to = peers[send.Conn];
      if (!to.Open) Fail("a frame to a closed connection");
      TMessage m;
      const TDecodeError error = Decode(send.Bytes, TDirection::ToClient, to.InSeq, m);
      if (error != TDecodeError::None)
        Fail("the table sent a frame it would refuse:", ErrorText(error));
      to.InSeq += 1;
      if (const auto* v = std::get_if<TView>(&m)) to.View = *v;
      if (const auto* w = std::get_if<TWelcome>(&m)) to.Token = w->Token;
    }
    for (const auto& close : out.Closes) peers[close.Conn].Open = false;
    if (table.Deal() > 0) {
      const std::string error = ledger.Check(table.Game());
      if (!error.empty()) Fail("cards:", error);
    }
  }
  return 0;
}
