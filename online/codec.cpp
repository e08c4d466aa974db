#include "online/codec.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <type_traits>

#include "game/player.h"

namespace online {
namespace {

class TWriter {
 public:
  void U8(uint8_t v) { Bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Text(const std::string& s) {
    U8(static_cast<uint8_t>(s.size()));
    Bytes.insert(Bytes.end(), s.begin(), s.end());
  }
  void Token(const TToken& t) { Bytes.insert(Bytes.end(), t.begin(), t.end()); }

  std::vector<uint8_t> Bytes;
};

// Reads fields off a body; any read past its end marks the body as short,
// and later reads give 0.
class TReader {
 public:
  explicit TReader(std::span<const uint8_t> body) : Body(body) {}
  uint8_t U8() {
    if (Pos >= Body.size()) {
      Short = true;
      return 0;
    }
    return Body[Pos++];
  }
  uint16_t U16() {
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | U8() << 8);
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | uint32_t{U16()} << 16;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // Text must be a valid name, or empty where `allowEmpty`.
  bool Text(std::string& out, bool allowEmpty) {
    const uint8_t size = U8();
    if (Short || size > Body.size() - Pos) {
      Short = true;
      return false;
    }
    const auto bytes = Body.subspan(Pos, size);
    Pos += size;
    if (!(size == 0 && allowEmpty) && !ValidName(bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
  }
  // Copied whole: byte by byte, GCC 12's optimiser took the token for a
  // write past its message (a false -Wstringop-overflow in Release builds).
  void Token(TToken& t) {
    if (Short || Body.size() - Pos < t.size()) {
      Short = true;
      return;
    }
    std::copy_n(Body.begin() + static_cast<std::ptrdiff_t>(Pos), t.size(), t.begin());
    Pos += t.size();
  }
  // Every byte read and none missing.
  bool Exact() const { return !Short && Pos == Body.size(); }

 private:
  std::span<const uint8_t> Body;
  size_t Pos = 0;
  bool Short = false;
};

constexpr bool IsCard(uint8_t c) { return 1 <= c && c <= CardsPerDeck; }
constexpr bool IsCardOrNone(uint8_t c) { return c <= CardsPerDeck; }
constexpr bool IsSeat(uint8_t s) { return 1 <= s && s <= Seats; }

TType TypeOf(const TMessage& m) {
  static constexpr TType Types[] = {
      TType::Join,     TType::Rejoin, TType::Play,     TType::Turn,   TType::NewGame,
      TType::StopGame, TType::Level,  TType::Continue, TType::Leave,  TType::Welcome,
      TType::SeatList, TType::View,   TType::Refused,  TType::Results};
  static_assert(std::size(Types) == std::variant_size_v<TMessage>);
  return Types[m.index()];
}

void WriteBody(TWriter& w, const TMessage& message) {
  std::visit(
      [&w](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, TJoin>) {
          w.Text(m.Name);
        } else if constexpr (std::is_same_v<T, TRejoin>) {
          w.Token(m.Token);
        } else if constexpr (std::is_same_v<T, TPlay>) {
          w.U16(m.Deal);
          w.U8(m.Slot);
          w.U8(m.Card);
          w.U8(m.Pile);
        } else if constexpr (std::is_same_v<T, TTurn>) {
          w.U16(m.Deal);
        } else if constexpr (std::is_same_v<T, TLevel>) {
          w.U8(m.Level);
        } else if constexpr (std::is_same_v<T, TContinue>) {
          w.U8(m.Yes ? 1 : 0);
        } else if constexpr (std::is_same_v<T, TWelcome>) {
          w.U8(m.Seat);
          w.Token(m.Token);
        } else if constexpr (std::is_same_v<T, TSeatList>) {
          w.U8(m.Level);
          w.U8(m.Host);
          for (const auto& seat : m.Places) {
            w.U8(static_cast<uint8_t>(seat.Kind));
            w.Text(seat.Name);
          }
        } else if constexpr (std::is_same_v<T, TView>) {
          w.U32(m.Ack);
          w.U16(m.Deal);
          w.U8(static_cast<uint8_t>(m.Phase));
          for (const uint8_t pile : m.Piles) w.U8(pile);
          for (const auto& place : m.Places)
            for (const uint8_t card : place) w.U8(card);
          w.U8(m.UnderReserve);
          w.U8(m.ReserveCount);
          w.U8(m.NextTurn);
          w.U8(m.NextAfterPlay);
        } else if constexpr (std::is_same_v<T, TRefused>) {
          w.U32(m.Seq);
          w.U8(static_cast<uint8_t>(m.Reason));
        } else if constexpr (std::is_same_v<T, TResults>) {
          w.U8(m.Winner);
          w.U8(m.Rounds);
          w.U8(m.GameOver ? 1 : 0);
          for (const auto& line : m.Places) {
            w.U8(line.Cards);
            w.U8(line.Penalty);
            w.I32(line.Points);
            w.I32(line.Total);
            w.I32(line.Final);
          }
        }
        // NewGame, StopGame and Leave have no body.
      },
      message);
}

bool ValidPiles(const std::array<uint8_t, PileCount>& piles) {
  // Piles start in order, and a ten always closes its pile.
  bool started = true;
  for (const uint8_t top : piles) {
    if (top == NoCard) {
      started = false;
    } else if (!started || top > ClosedPile || IsTen(top)) {
      return false;
    }
  }
  return true;
}

bool ValidView(const TView& v) {
  if (v.Phase != TPhase::Running) {
    // The bare table: no card at all.
    for (const uint8_t pile : v.Piles)
      if (pile != NoCard) return false;
    for (const auto& place : v.Places)
      for (const uint8_t card : place)
        if (card != NoCard) return false;
    return v.UnderReserve == NoCard && v.ReserveCount == 0 && v.NextTurn == NoCard &&
           v.NextAfterPlay == NoCard && v.Phase <= TPhase::RoundOver;
  }
  if (!ValidPiles(v.Piles) || !IsCardOrNone(v.UnderReserve)) return false;
  if (v.NextTurn > ClosedPile || v.NextAfterPlay > ClosedPile) return false;
  // A card is seen under the top exactly when there is more than the top.
  if (v.ReserveCount < 1 || v.ReserveCount > FullReserve ||
      (v.UnderReserve != NoCard) != (v.ReserveCount >= 2))
    return false;
  for (uint8_t place = 1; place <= Seats; ++place) {
    const auto& cards = v.Places[place - 1];
    // Only one's own stock card shows; the others' is the back.
    const bool stockOk = place == 1 ? IsCardOrNone(cards[0]) : cards[0] == ClosedPile;
    if (!stockOk) return false;
    // A reserve is never empty and a row never has a gap while a round runs.
    for (size_t slot = 1; slot < SlotsPerSeat; ++slot)
      if (!IsCard(cards[slot])) return false;
  }
  return true;
}

bool ValidResults(const TResults& r) {
  if (!IsSeat(r.Winner) || r.Rounds == 0) return false;
  for (const auto& line : r.Places) {
    if (line.Cards > CardsPerDeck || line.Penalty > FullReserve) return false;
    if (line.Points != int32_t{line.Cards} - 2 * int32_t{line.Penalty}) return false;
    // In 64 bits: a forged total near the limits must not overflow.
    const int64_t final = r.GameOver ? int64_t{line.Total} - 100 * int64_t{r.Rounds} + 2000 : 0;
    if (line.Final != final) return false;
  }
  return true;
}

// Reads the body of a message of type T; false if a field is out of range.
template <typename T>
bool ReadBody(TReader& r, T& m) {
  if constexpr (std::is_same_v<T, TJoin>) {
    return r.Text(m.Name, false);
  } else if constexpr (std::is_same_v<T, TRejoin>) {
    r.Token(m.Token);
    return true;
  } else if constexpr (std::is_same_v<T, TPlay>) {
    m.Deal = r.U16();
    m.Slot = r.U8();
    m.Card = r.U8();
    m.Pile = r.U8();
    // A one starts the next pile wherever that is; any other card names one.
    const bool pileOk = IsOne(m.Card) ? m.Pile == 0 : 1 <= m.Pile && m.Pile <= PileCount;
    return 1 <= m.Slot && m.Slot <= SlotsPerSeat && IsCard(m.Card) && pileOk;
  } else if constexpr (std::is_same_v<T, TTurn>) {
    m.Deal = r.U16();
    return true;
  } else if constexpr (std::is_same_v<T, TLevel>) {
    m.Level = r.U8();
    return 1 <= m.Level && m.Level <= Levels;
  } else if constexpr (std::is_same_v<T, TContinue>) {
    const uint8_t yes = r.U8();
    m.Yes = yes == 1;
    return yes <= 1;
  } else if constexpr (std::is_same_v<T, TWelcome>) {
    m.Seat = r.U8();
    r.Token(m.Token);
    return IsSeat(m.Seat);
  } else if constexpr (std::is_same_v<T, TSeatList>) {
    m.Level = r.U8();
    m.Host = r.U8();
    bool ok = 1 <= m.Level && m.Level <= Levels && IsSeat(m.Host);
    for (auto& seat : m.Places) {
      const uint8_t kind = r.U8();
      ok = ok && kind <= static_cast<uint8_t>(TSeatKind::Away);
      seat.Kind = static_cast<TSeatKind>(kind);
      // A person has a name; a computer has none.
      ok = r.Text(seat.Name, true) && ok && (seat.Kind == TSeatKind::Computer) == seat.Name.empty();
    }
    return ok && m.Places[m.Host - 1].Kind != TSeatKind::Computer;
  } else if constexpr (std::is_same_v<T, TView>) {
    m.Ack = r.U32();
    m.Deal = r.U16();
    const uint8_t phase = r.U8();
    m.Phase = static_cast<TPhase>(phase);
    for (auto& pile : m.Piles) pile = r.U8();
    for (auto& place : m.Places)
      for (auto& card : place) card = r.U8();
    m.UnderReserve = r.U8();
    m.ReserveCount = r.U8();
    m.NextTurn = r.U8();
    m.NextAfterPlay = r.U8();
    return phase <= static_cast<uint8_t>(TPhase::RoundOver) && ValidView(m);
  } else if constexpr (std::is_same_v<T, TRefused>) {
    m.Seq = r.U32();
    const uint8_t reason = r.U8();
    m.Reason = static_cast<TReason>(reason);
    return m.Seq >= 1 && 1 <= reason && reason <= LastReason;
  } else if constexpr (std::is_same_v<T, TResults>) {
    m.Winner = r.U8();
    m.Rounds = r.U8();
    const uint8_t over = r.U8();
    m.GameOver = over == 1;
    for (auto& line : m.Places) {
      line.Cards = r.U8();
      line.Penalty = r.U8();
      line.Points = r.I32();
      line.Total = r.I32();
      line.Final = r.I32();
    }
    return over <= 1 && ValidResults(m);
  } else {
    return true;  // no body
  }
}

template <typename T>
TDecodeError DecodeBody(std::span<const uint8_t> body, TMessage& out) {
  T message{};
  TReader reader(body);
  const bool fieldsOk = ReadBody(reader, message);
  if (!reader.Exact()) return TDecodeError::BodySize;
  if (!fieldsOk) return TDecodeError::Field;
  out = std::move(message);
  return TDecodeError::None;
}

}  // namespace

const char* ErrorText(TDecodeError error) {
  switch (error) {
    case TDecodeError::None:
      return "no error";
    case TDecodeError::TooShort:
      return "message shorter than its header";
    case TDecodeError::TooLong:
      return "message too long";
    case TDecodeError::Length:
      return "length field disagrees with the message";
    case TDecodeError::BadVersion:
      return "unknown protocol version";
    case TDecodeError::UnknownType:
      return "unknown message type";
    case TDecodeError::Sequence:
      return "sequence number out of order";
    case TDecodeError::BodySize:
      return "body of the wrong size";
    case TDecodeError::Field:
      return "field out of range";
  }
  return "unknown error";
}

std::vector<uint8_t> Encode(const TMessage& message, uint32_t seq) {
  TWriter w;
  w.U16(0);  // the length, filled in below
  w.U8(Version);
  w.U8(static_cast<uint8_t>(TypeOf(message)));
  w.U32(seq);
  WriteBody(w, message);
  const auto size = static_cast<uint16_t>(w.Bytes.size());
  w.Bytes[0] = static_cast<uint8_t>(size);
  w.Bytes[1] = static_cast<uint8_t>(size >> 8);
  return std::move(w.Bytes);
}

TDecodeError Decode(std::span<const uint8_t> frame, TDirection direction, uint32_t lastSeq,
                    TMessage& out) {
  if (frame.size() > MaxMessage) return TDecodeError::TooLong;
  if (frame.size() < HeaderSize) return TDecodeError::TooShort;
  TReader header(frame.first(HeaderSize));
  const uint16_t length = header.U16();
  const uint8_t version = header.U8();
  const uint8_t type = header.U8();
  const uint32_t seq = header.U32();
  if (length != frame.size()) return TDecodeError::Length;
  if (version != Version) return TDecodeError::BadVersion;
  // Checked before the type, so that a replayed frame is named as one.
  if (lastSeq == UINT32_MAX || seq != lastSeq + 1) return TDecodeError::Sequence;
  const auto body = frame.subspan(HeaderSize);
  const bool toServer = direction == TDirection::ToServer;
  switch (static_cast<TType>(type)) {
    case TType::Join:
      return toServer ? DecodeBody<TJoin>(body, out) : TDecodeError::UnknownType;
    case TType::Rejoin:
      return toServer ? DecodeBody<TRejoin>(body, out) : TDecodeError::UnknownType;
    case TType::Play:
      return toServer ? DecodeBody<TPlay>(body, out) : TDecodeError::UnknownType;
    case TType::Turn:
      return toServer ? DecodeBody<TTurn>(body, out) : TDecodeError::UnknownType;
    case TType::NewGame:
      return toServer ? DecodeBody<TNewGame>(body, out) : TDecodeError::UnknownType;
    case TType::StopGame:
      return toServer ? DecodeBody<TStopGame>(body, out) : TDecodeError::UnknownType;
    case TType::Level:
      return toServer ? DecodeBody<TLevel>(body, out) : TDecodeError::UnknownType;
    case TType::Continue:
      return toServer ? DecodeBody<TContinue>(body, out) : TDecodeError::UnknownType;
    case TType::Leave:
      return toServer ? DecodeBody<TLeave>(body, out) : TDecodeError::UnknownType;
    case TType::Welcome:
      return toServer ? TDecodeError::UnknownType : DecodeBody<TWelcome>(body, out);
    case TType::SeatList:
      return toServer ? TDecodeError::UnknownType : DecodeBody<TSeatList>(body, out);
    case TType::View:
      return toServer ? TDecodeError::UnknownType : DecodeBody<TView>(body, out);
    case TType::Refused:
      return toServer ? TDecodeError::UnknownType : DecodeBody<TRefused>(body, out);
    case TType::Results:
      return toServer ? TDecodeError::UnknownType : DecodeBody<TResults>(body, out);
  }
  return TDecodeError::UnknownType;
}

namespace {

// Code points a name may not hold at all: controls, which would move the text
// around it; bidi controls, which would reorder it ("\u202e(tsoh) boB" reads
// "Bob (host)"); line and paragraph separators; noncharacters.
bool Refused(uint32_t cp) {
  return cp < 0x20 || (0x7F <= cp && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (0x202A <= cp && cp <= 0x202E) || (0x2066 <= cp && cp <= 0x2069) || cp == 0x2028 ||
         cp == 0x2029 || (0xFDD0 <= cp && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

bool Space(uint32_t cp) {
  return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (0x2000 <= cp && cp <= 0x200A) ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// What draws nothing by itself: spaces, format and filler characters, and
// the marks that combine with the character before them. A name needs one
// character that is none of these; joiners and variation selectors may still
// shape an emoji or a script within it.
bool Unseen(uint32_t cp) {
  return Space(cp) || cp == 0xAD || cp == 0x034F || cp == 0x115F || cp == 0x1160 || cp == 0x17B4 ||
         cp == 0x17B5 || (0x180B <= cp && cp <= 0x180F) || (0x200B <= cp && cp <= 0x200D) ||
         (0x2060 <= cp && cp <= 0x2064) || (0x206A <= cp && cp <= 0x206F) || cp == 0x3164 ||
         (0xFE00 <= cp && cp <= 0xFE0F) || cp == 0xFEFF || cp == 0xFFA0 ||
         (0xFFF9 <= cp && cp <= 0xFFFB) || (0x1D173 <= cp && cp <= 0x1D17A) ||
         (0xE0000 <= cp && cp <= 0xE0FFF) || (0x0300 <= cp && cp <= 0x036F) ||
         (0x1AB0 <= cp && cp <= 0x1AFF) || (0x1DC0 <= cp && cp <= 0x1DFF) ||
         (0x20D0 <= cp && cp <= 0x20FF) || (0xFE20 <= cp && cp <= 0xFE2F);
}

// The plates and the title call the computer players and mark the seats so;
// a person named so could pass for one. Compared without spaces or case.
bool Reserved(const std::string& folded) {
  static constexpr const char* Names[] = {"cpu", "cpu1", "cpu2", "cpu3", "computer", "human"};
  for (const char* n : Names)
    if (folded == n) return true;
  static constexpr const char* Marks[] = {"(host)", "(away)", "(you)"};
  for (const std::string mark : Marks)
    if (folded.size() >= mark.size() && folded.ends_with(mark)) return true;
  return false;
}

}  // namespace

bool ValidName(std::span<const uint8_t> name) {
  if (name.empty() || name.size() > MaxNameBytes) return false;
  bool seen = false;
  bool lastSpace = true;  // no space first
  std::string folded;
  size_t i = 0;
  while (i < name.size()) {
    const uint8_t b = name[i];
    uint32_t cp;
    size_t extra;
    if (b < 0x80) {
      cp = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1Fu;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0Fu;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07u;
      extra = 3;
    } else {
      return false;  // a continuation byte first, or 0xF8 and above
    }
    if (extra > name.size() - i - 1) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((name[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (name[i + k] & 0x3Fu);
    }
    // The shortest form only, no surrogates, nothing beyond Unicode.
    static constexpr uint32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < Smallest[extra] || (0xD800 <= cp && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    if (Refused(cp)) return false;
    // Spaces only between words, one at a time: "Ann" and "Ann " or
    // "A  nn" would look alike.
    const bool space = Space(cp);
    if (space && lastSpace) return false;
    lastSpace = space;
    seen = seen || !Unseen(cp);
    if (cp < 0x80 && !space) folded += static_cast<char>(std::tolower(static_cast<int>(cp)));
    if (cp >= 0x80) folded += '\x80';
    i += extra + 1;
  }
  return seen && !lastSpace && !Reserved(folded);
}

}  // namespace online
