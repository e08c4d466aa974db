#pragma once

// A table with clients on it, for the tests: every frame the table sends is
// decoded as a client decodes it, numbered and checked, and fed to that
// client's picture of the table.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <vector>

#include "game/random.h"
#include "online/client_state.h"
#include "online/codec.h"
#include "server/table.h"
#include "tests/online/ledger.h"

namespace testing_online {

using namespace online;

// Draws come from a script while it lasts, then from a seeded generator.
class TScriptRandom : public TRandom {
 public:
  explicit TScriptRandom(uint32_t seed) : Fallback(seed) {}
  uint32_t Random(uint32_t n) override {
    if (!Script.empty()) {
      const uint32_t r = Script.front();
      Script.pop_front();
      EXPECT_LT(r, n);
      return r;
    }
    return Fallback.Random(n);
  }
  // The draws that deal a player's cards as `places` says: places[card - 1]
  // is 0..26 for Stock[1..27], 27..36 for Reserve[1..10], 37..39 Row[1..3].
  void ScriptDeal(const std::vector<uint32_t>& places) {
    Script.insert(Script.end(), places.begin(), places.end());
  }
  std::deque<uint32_t> Script;
  TMtRandom Fallback;
};

class TCountingTokens : public server::TTokenSource {
 public:
  explicit TCountingTokens(uint32_t seed) : Engine(seed) {}
  TToken Next() override {
    TToken t;
    for (auto& b : t) b = static_cast<uint8_t>(Engine());
    Issued.push_back(t);
    return t;
  }
  std::mt19937 Engine;
  std::vector<TToken> Issued;
};

struct TClient {
  server::TConn Conn = 0;
  uint32_t OutSeq = 0;
  uint32_t InSeq = 0;
  uint8_t Seat = 0;
  TToken Token{};
  bool Closed = false;
  TSeatList Seats;
  TClientState State;
  std::vector<TRefused> Refusals;
  std::vector<TResults> Results;
  std::vector<std::vector<uint8_t>> Frames;  // everything it was sent

  std::vector<uint8_t> Frame(const TMessage& m) { return Encode(m, ++OutSeq); }
};

// The table, its clients, and the frames between them.
class THarness {
 public:
  explicit THarness(uint32_t seed) : Rng(seed), Tokens(seed), Table(Rng, Tokens) {}

  TClient& Connect() {
    const auto conn = static_cast<server::TConn>(Clients.size() + 1);
    TClient& c = Clients[conn];
    c.Conn = conn;
    Table.Open(conn, Now);
    return c;
  }
  // Sends a frame already made, and hands every client what the table says.
  void Deliver(TClient& c, const std::vector<uint8_t>& frame) {
    Table.Receive(c.Conn, frame, Now);
    Dispatch();
  }
  void Send(TClient& c, const TMessage& m) { Deliver(c, c.Frame(m)); }
  void Disconnect(TClient& c) {
    c.Closed = true;
    Table.Closed(c.Conn, Now);
    Dispatch();
  }
  void Advance(int64_t ms) {
    Now += ms;
    Table.Tick(Now);
    Dispatch();
  }
  // A drop from the client's screen: predicted, then sent. False if it did
  // not fit there (and nothing was sent).
  bool Drop(TClient& c, uint8_t slot, uint8_t card, uint8_t pile) {
    const TPlay play{c.State.Server().Deal, slot, card, pile};
    if (!c.State.Predict(c.OutSeq + 1, play)) return false;
    Send(c, play);
    return true;
  }

  void Dispatch();
  // Called with each client and each message it gets, after the checks.
  std::function<void(TClient&, const TMessage&)> OnMessage;

  TScriptRandom Rng;
  TCountingTokens Tokens;
  server::TTable Table;
  std::map<server::TConn, TClient> Clients;
  std::vector<server::TCloseConn> Closes;
  int64_t Now = 0;
};

inline void THarness::Dispatch() {
  server::TOutbox out = Table.TakeOutbox();
  for (auto& send : out.Sends) {
    TClient& c = Clients.at(send.Conn);
    ASSERT_FALSE(c.Closed) << "a frame to a closed connection";
    TMessage m;
    const TDecodeError error = Decode(send.Bytes, TDirection::ToClient, c.InSeq, m);
    ASSERT_EQ(error, TDecodeError::None) << ErrorText(error);
    c.InSeq += 1;
    c.Frames.push_back(send.Bytes);
    if (const auto* w = std::get_if<TWelcome>(&m)) {
      c.Seat = w->Seat;
      c.Token = w->Token;
    } else if (const auto* s = std::get_if<TSeatList>(&m)) {
      c.Seats = *s;
    } else if (const auto* v = std::get_if<TView>(&m)) {
      c.State.Apply(*v);
    } else if (const auto* r = std::get_if<TRefused>(&m)) {
      c.State.Refuse(r->Seq);
      c.Refusals.push_back(*r);
    } else if (const auto* results = std::get_if<TResults>(&m)) {
      c.Results.push_back(*results);
    }
    if (OnMessage) OnMessage(c, m);
  }
  for (auto& close : out.Closes) {
    Clients.at(close.Conn).Closed = true;
    Closes.push_back(close);
  }
}

}  // namespace testing_online
