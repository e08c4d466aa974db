// The message format: what goes in comes out, and every malformed, oversized
// or out-of-range frame is refused with its reason, leaving the message alone.
#include "online/codec.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace online;
using TBytes = std::vector<uint8_t>;

// Base view for a round in progress. The round-trip test needs Decode to accept it as it stands,
// and the malformed cases each copy it and spoil it, so a value changed here can turn many of
// those cases into tests of something else.
TView RunningView() {
  TView v;
  v.Ack = 7;
  v.Deal = 3;
  v.Phase = TPhase::Running;
  // Piles fill from the front and the first 0 ends them, so index 3 is already empty here; the gap
  // case relies on that. The 41 in the third place is accepted, while a ten, such as 20, is not.
  v.Piles = {1, 12, 41, 0};
  // Places[0] is the receiving seat's own: stock, reserve, then three rows. The other seats' stock
  // entries must be 41, the card back, and the receiver's own must be a real card.
  v.Places = {{{5, 6, 7, 8, 9}, {41, 16, 17, 18, 19}, {41, 26, 27, 28, 29}, {41, 36, 37, 38, 39}}};
  // The card seen under the reserve's top must agree with the count below: 7 cards need a nonzero
  // value here, and a count of 1 would need 0.
  v.UnderReserve = 4;
  v.ReserveCount = 7;
  return v;
}

// Base results whose numbers agree with each other, since Decode checks the sums. The third number
// is the first less twice the second: 3 - 2 * 10 = -17 in the first row, 12 - 2 * 3 = 6 in the
// third. The last two numbers of each row differ by 1400, as in 104 and 1504 or -5 and 1395.
TResults FinalResults() {
  TResults r;
  r.Winner = 2;
  r.Rounds = 6;
  r.GameOver = true;
  r.Places[0] = {3, 10, -17, 104, 1504};
  r.Places[1] = {12, 0, 12, 90, 1490};
  r.Places[2] = {12, 3, 6, -5, 1395};
  r.Places[3] = {0, 10, -20, -200, 1200};
  return r;
}

// Base seat list with the three seat kinds and names at their extremes: an empty one, which only
// the computer may have, one with multi-byte characters, and one of exactly 16 bytes.
TSeatList FourSeats() {
  TSeatList s;
  s.Level = 10;
  // Seats count from 1 here, so host 3 is Places[2], the seat marked Away: a host may be away but
  // may not be a computer.
  s.Host = 3;
  s.Places = {{{TSeatKind::Human, "Ana"},
               {TSeatKind::Computer, ""},
               {TSeatKind::Away, "Zoë 李"},
               {TSeatKind::Human, "0123456789abcdef"}}};
  return s;
}

// Each message is encoded, its length field checked, then decoded in its own direction and
// compared whole, so a field lost on either side shows as a difference.
TEST(Codec, EveryMessageComesBackAsItWent) {
  TToken token;
  // Neighbouring bytes differ, so a token that is shifted or reordered on the way does not compare
  // equal.
  for (size_t i = 0; i < token.size(); ++i) token[i] = static_cast<uint8_t>(0xF0 + i);
  // The direction belongs to the case because Decode takes a message type only from the side that
  // may send it. The two plays sit at opposite ends of the ranges: deal 65535 with slot 1 and pile
  // 16, deal 0 with slot 5 and pile 0, the latter allowed because 31 is a one.
  const std::vector<std::pair<TMessage, TDirection>> messages = {
      {TJoin{"Bo"}, TDirection::ToServer},
      {TJoin{"\xF0\x9F\x82\xA1 ace"}, TDirection::ToServer},
      {TRejoin{token}, TDirection::ToServer},
      {TPlay{65535, 1, 2, 16}, TDirection::ToServer},
      {TPlay{0, 5, 31, 0}, TDirection::ToServer},
      {TTurn{9}, TDirection::ToServer},
      {TNewGame{}, TDirection::ToServer},
      {TStopGame{}, TDirection::ToServer},
      {TLevel{10}, TDirection::ToServer},
      {TContinue{true}, TDirection::ToServer},
      {TContinue{false}, TDirection::ToServer},
      {TLeave{}, TDirection::ToServer},
      {TWelcome{4, token}, TDirection::ToClient},
      {FourSeats(), TDirection::ToClient},
      {RunningView(), TDirection::ToClient},
      {BareView(2, 1, TPhase::RoundOver), TDirection::ToClient},
      {TRefused{12, TReason::LostRace}, TDirection::ToClient},
      {FinalResults(), TDirection::ToClient},
  };
  for (const auto& [message, direction] : messages) {
    // Number 41 here and last number 40 in the Decode below belong together: a frame is taken only
    // if it carries the last number plus one.
    const TBytes frame = Encode(message, 41);
    ASSERT_LE(frame.size(), MaxMessage);
    // The length is stored low byte first and counts the whole frame, header included: the 55-byte
    // view has 55 in byte 0 and 0 in byte 1.
    EXPECT_EQ(frame[0] | frame[1] << 8, static_cast<int>(frame.size()));
    TMessage back;
    // A failure ends the test here, because there would be no decoded message to compare.
    ASSERT_EQ(Decode(frame, direction, 40, back), TDecodeError::None)
        << "message " << message.index();
    EXPECT_EQ(back, message) << "message " << message.index();
  }
  // The view is sent most often: its size is the format's cost.
  EXPECT_EQ(Encode(RunningView(), 1).size(), 55u);
}

// The frame with its body cut or grown by `delta` bytes, its length field
// following, so that only the body is wrong.
TBytes Resized(TBytes frame, int delta) {
  // Bytes come off the end, so the header stays whole as long as the cut is smaller than the body.
  // The frame must hold at least -delta bytes, or the unsigned subtraction wraps round.
  if (delta < 0) frame.resize(frame.size() - static_cast<size_t>(-delta));
  for (int i = 0; i < delta; ++i) frame.push_back(0);
  // Each cast keeps the low eight bits, so the two lines split the size: a 55-byte view cut by one
  // gets 54 and 0. With the old length left in place Decode would answer Length, and the body size
  // check would not be reached.
  frame[0] = static_cast<uint8_t>(frame.size());
  frame[1] = static_cast<uint8_t>(frame.size() >> 8);
  return frame;
}

// The frame comes in by value, so the shared play frame stays intact for the next case. Bytes 0
// and 1 hold the length, 2 the version, 3 the type, 4 to 7 the number, and the body starts at 8.
// The index is not checked, so it must lie inside the frame.
TBytes Patched(TBytes frame, size_t at, uint8_t value) {
  frame[at] = value;
  return frame;
}

// Spoiled messages go through the ordinary Encode, which has to write bad values as they are: were
// it to correct or reject them, Decode would have nothing to refuse.
TEST(Codec, MalformedFramesAreRefusedWithTheirReason) {
  using E = TDecodeError;
  const auto S = TDirection::ToServer;
  const auto C = TDirection::ToClient;
  // Number 5 fits a last number of 4, so patched copies of this frame get past the sequence check
  // and fail for the byte that was changed.
  const TBytes play = Encode(TPlay{1, 3, 2, 1}, 5);
  // A default view is the bare table, where neither a pile card nor a reserve is allowed.
  TView idleWithCard;
  idleWithCard.Piles[0] = 1;
  TView tenOnPile = RunningView();
  tenOnPile.Piles[1] = 20;
  TView pileGap = RunningView();
  // Index 3 is 0 in the base view, so a card at index 4 leaves a hole in the run of piles.
  pileGap.Piles[4] = 21;
  TView othersStockShown = RunningView();
  othersStockShown.Places[2][0] = 25;
  TView ownStockBack = RunningView();
  ownStockBack.Places[0][0] = 41;
  TView rowGap = RunningView();
  rowGap.Places[1][3] = 0;
  TView badPhase = RunningView();
  // The cast puts a number into the enum that Decode must refuse when it reads it back as a byte.
  badPhase.Phase = static_cast<TPhase>(3);
  TView noReserve = RunningView();
  noReserve.ReserveCount = 0;
  TView elevenInReserve = RunningView();
  elevenInReserve.ReserveCount = 11;
  TView nothingSeenUnderTop = RunningView();
  nothingSeenUnderTop.UnderReserve = 0;
  TView seenUnderTheLast = RunningView();
  // UnderReserve keeps its 4 from the base view, which contradicts a reserve of a single card.
  seenUnderTheLast.ReserveCount = 1;
  TView idleWithReserve;
  idleWithReserve.ReserveCount = 10;
  TSeatList hostIsComputer = FourSeats();
  // Host 2 is Places[1], the computer.
  hostIsComputer.Host = 2;
  TSeatList namedComputer = FourSeats();
  namedComputer.Places[1].Name = "bot";
  TSeatList namelessHuman = FourSeats();
  namelessHuman.Places[0].Name = "";
  TSeatList badKind = FourSeats();
  badKind.Places[3].Kind = static_cast<TSeatKind>(3);
  TResults badPoints = FinalResults();
  badPoints.Places[1].Points = 11;
  TResults badFinal = FinalResults();
  badFinal.Places[2].Final = 0;
  TResults hugeTotal = FinalResults();
  hugeTotal.Places[0].Total = INT32_MIN;
  TSeatList levelZero = FourSeats();
  levelZero.Level = 0;
  TResults noWinner = FinalResults();
  noWinner.Winner = 0;
  TResults badPenalty = FinalResults();
  // The points are kept consistent, 0 - 2 * 11 = -22, so the sum check cannot be what refuses this
  // row; the penalty itself is out of range.
  badPenalty.Places[3] = {0, 11, -22, -200, 1200};

  // LastSeq is the number of the last frame accepted, so the frame under test should carry one
  // more.
  struct TCase {
    const char* Name;
    TBytes Frame;
    TDirection Direction;
    uint32_t LastSeq;
    TDecodeError Expected;
  };
  // Order of checks matters in some rows. The oversized frame is all zeros, so its length and
  // version are wrong too, yet TooLong must win. With a last number of UINT32_MAX, adding one
  // wraps to 0, just what that frame carries, so a bare comparison would accept it; Sequence is
  // still expected. "Anna" cut by two bytes still announces four, which makes it a body size error
  // and not a bad name.
  const std::vector<TCase> cases = {
      {"empty", {}, S, 4, E::TooShort},
      {"header cut", TBytes(play.begin(), play.begin() + 7), S, 4, E::TooShort},
      {"oversized", TBytes(MaxMessage + 1, 0), S, 4, E::TooLong},
      {"length too big", Patched(play, 0, static_cast<uint8_t>(play.size() + 1)), S, 4, E::Length},
      {"length too small", Patched(play, 0, static_cast<uint8_t>(play.size() - 1)), S, 4,
       E::Length},
      {"length high byte", Patched(play, 1, 1), S, 4, E::Length},
      {"version 0", Patched(play, 2, 0), S, 4, E::BadVersion},
      {"version 2", Patched(play, 2, 2), S, 4, E::BadVersion},
      {"version 4", Patched(play, 2, 4), S, 4, E::BadVersion},
      {"replayed", play, S, 5, E::Sequence},
      {"skipped", play, S, 3, E::Sequence},
      {"backwards", play, S, 9, E::Sequence},
      {"counter worn out", Encode(TLeave{}, 0), S, UINT32_MAX, E::Sequence},
      {"type 0", Patched(play, 3, 0), S, 4, E::UnknownType},
      {"type 10", Patched(play, 3, 10), S, 4, E::UnknownType},
      {"type 69", Patched(play, 3, 69), C, 4, E::UnknownType},
      {"type 255", Patched(play, 3, 255), S, 4, E::UnknownType},
      {"server's view sent to the server", Encode(RunningView(), 5), S, 4, E::UnknownType},
      {"client's play sent to a client", play, C, 4, E::UnknownType},
      {"play cut", Resized(play, -1), S, 4, E::BodySize},
      {"play grown", Resized(play, 1), S, 4, E::BodySize},
      {"new game with a body", Resized(Encode(TNewGame{}, 5), 1), S, 4, E::BodySize},
      {"rejoin token cut", Resized(Encode(TRejoin{}, 5), -1), S, 4, E::BodySize},
      {"name longer than its bytes", Resized(Encode(TJoin{"Anna"}, 5), -2), S, 4, E::BodySize},
      {"name with bytes after it", Resized(Encode(TJoin{"Anna"}, 5), 1), S, 4, E::BodySize},
      {"view cut", Resized(Encode(RunningView(), 5), -1), C, 4, E::BodySize},
      {"card 0", Encode(TPlay{1, 3, 0, 1}, 5), S, 4, E::Field},
      {"card 41", Encode(TPlay{1, 3, 41, 1}, 5), S, 4, E::Field},
      {"card 255", Encode(TPlay{1, 3, 255, 1}, 5), S, 4, E::Field},
      {"slot 0", Encode(TPlay{1, 0, 2, 1}, 5), S, 4, E::Field},
      {"slot 6", Encode(TPlay{1, 6, 2, 1}, 5), S, 4, E::Field},
      {"pile 17", Encode(TPlay{1, 3, 2, 17}, 5), S, 4, E::Field},
      {"a two with no pile", Encode(TPlay{1, 3, 2, 0}, 5), S, 4, E::Field},
      {"a one onto a pile", Encode(TPlay{1, 3, 11, 4}, 5), S, 4, E::Field},
      {"level 0", Encode(TLevel{0}, 5), S, 4, E::Field},
      {"level 11", Encode(TLevel{11}, 5), S, 4, E::Field},
      {"continue 2", Patched(Encode(TContinue{}, 5), 8, 2), S, 4, E::Field},
      {"empty name", Encode(TJoin{""}, 5), S, 4, E::Field},
      {"name of 17 bytes", Encode(TJoin{"0123456789abcdefg"}, 5), S, 4, E::Field},
      {"name with a newline", Encode(TJoin{"a\nb"}, 5), S, 4, E::Field},
      {"name with DEL", Encode(TJoin{"a\x7f"}, 5), S, 4, E::Field},
      {"name with a C1 control", Encode(TJoin{"a\xC2\x85"}, 5), S, 4, E::Field},
      {"overlong UTF-8", Encode(TJoin{"\xC0\xAF"}, 5), S, 4, E::Field},
      {"UTF-8 surrogate", Encode(TJoin{"\xED\xA0\x80"}, 5), S, 4, E::Field},
      {"UTF-8 cut short", Encode(TJoin{"ab\xE2\x82"}, 5), S, 4, E::Field},
      {"UTF-8 lone continuation", Encode(TJoin{"\x80"}, 5), S, 4, E::Field},
      {"beyond Unicode", Encode(TJoin{"\xF4\x90\x80\x80"}, 5), S, 4, E::Field},
      {"byte F8", Encode(TJoin{"\xF8\x88\x80\x80\x80"}, 5), S, 4, E::Field},
      {"welcome to seat 0", Encode(TWelcome{0, {}}, 5), C, 4, E::Field},
      {"welcome to seat 5", Encode(TWelcome{5, {}}, 5), C, 4, E::Field},
      {"host is a computer", Encode(hostIsComputer, 5), C, 4, E::Field},
      {"a computer with a name", Encode(namedComputer, 5), C, 4, E::Field},
      {"a person without one", Encode(namelessHuman, 5), C, 4, E::Field},
      {"seat kind 3", Encode(badKind, 5), C, 4, E::Field},
      {"level 0 in the seat list", Encode(levelZero, 5), C, 4, E::Field},
      {"a card on the bare table", Encode(idleWithCard, 5), C, 4, E::Field},
      {"phase 3", Encode(badPhase, 5), C, 4, E::Field},
      {"a ten on a pile", Encode(tenOnPile, 5), C, 4, E::Field},
      {"a pile after a gap", Encode(pileGap, 5), C, 4, E::Field},
      {"another's stock card shown", Encode(othersStockShown, 5), C, 4, E::Field},
      {"own stock as the back", Encode(ownStockBack, 5), C, 4, E::Field},
      {"a row gap in a round", Encode(rowGap, 5), C, 4, E::Field},
      {"an empty reserve in a round", Encode(noReserve, 5), C, 4, E::Field},
      {"eleven reserve cards", Encode(elevenInReserve, 5), C, 4, E::Field},
      {"more than the top with none seen", Encode(nothingSeenUnderTop, 5), C, 4, E::Field},
      {"a card seen under the last", Encode(seenUnderTheLast, 5), C, 4, E::Field},
      {"a reserve on the bare table", Encode(idleWithReserve, 5), C, 4, E::Field},
      {"refusal of message 0", Encode(TRefused{0, TReason::LostRace}, 5), C, 4, E::Field},
      {"refusal reason 0", Patched(Encode(TRefused{3, TReason::LostRace}, 5), 12, 0), C, 4,
       E::Field},
      {"refusal reason 10", Patched(Encode(TRefused{3, TReason::LostRace}, 5), 12, 10), C, 4,
       E::Field},
      {"points that do not add up", Encode(badPoints, 5), C, 4, E::Field},
      {"a final score that does not", Encode(badFinal, 5), C, 4, E::Field},
      {"a total at the limit", Encode(hugeTotal, 5), C, 4, E::Field},
      {"penalty 11", Encode(badPenalty, 5), C, 4, E::Field},
      {"winner 0", Encode(noWinner, 5), C, 4, E::Field},
  };
  for (const TCase& c : cases) {
    // A known message goes in first, so that a decoder writing its result before it has finished
    // checking is caught when the type changes.
    TMessage out = TLeave{};
    // These checks do not stop the loop, so one failing row does not hide the rest, and the case
    // name tells which it was.
    EXPECT_EQ(Decode(c.Frame, c.Direction, c.LastSeq, out), c.Expected) << c.Name;
    EXPECT_TRUE(std::holds_alternative<TLeave>(out)) << c.Name << ": the message was changed";
  }
}

// One rule for a name, in the server, the page and the window: well formed
// UTF-8 of at most sixteen bytes that shows as itself, and that nobody could
// take for a computer player, a seat's mark or another name told apart only
// by invisible characters.
TEST(Codec, ANameShowsAsItselfAndPassesForNobodyElse) {
  // The limit counts bytes, not characters: five of the three-byte characters make 15 and pass,
  // six make 18 and fail. The name with a NUL needs its explicit length, since a plain literal
  // would end at the NUL and leave the valid name "a". Reserved words are matched whatever their
  // case, and "cpu3" shows that the space does not matter either, while "CPU 4" is free to use.
  const std::vector<std::pair<std::string, bool>> names = {
      {"A", true},
      {"Zoë", true},
      {"Zoe\xCC\x88", true},                                   // e and a combining diaeresis
      {"李李李李李", true},                                    // 15 bytes
      {"\xF0\x9F\x82\xA1", true},                              // a four-byte character
      {"Βασίλης", true},                                       // Greek, 14 bytes
      {"דנה", true},                                           // right to left, no controls
      {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80", true},  // woman, ZWJ, rocket
      {"0123456789abcdef", true},
      {"Ann Lee", true},
      {"CPU 4", true},
      {"李李李李李李", false},  // 18 bytes
      {std::string("a\0b", 3), false},
      {"\t", false},
      {"\xEF\xBF", false},  // cut short
      {" ", false},         // a lone space
      {" Ann", false},      // spaces only between words, one at a time
      {"Ann ", false},
      {"A  nn", false},
      {"\xE2\x80\x8B", false},            // a zero-width space alone
      {"\xCC\x88", false},                // a combining mark alone
      {"\xE2\x80\xAE(tsoh) boB", false},  // a bidi override: reads "Bob (host)"
      {"Bob\xE2\x81\xA9", false},         // a bidi isolate's end
      {"CPU 1", false},
      {"cpu3", false},
      {"Computer", false},
      {"Human", false},
      {"Bob (host)", false},
      {"Bob (AWAY)", false},
  };

  for (const auto& [name, valid] : names) {
    // The span borrows the string's bytes, which live in the table above for the whole loop.
    // Taking the length from size() keeps an embedded NUL inside the name that is checked.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(name.data()),
                                         name.size());
    EXPECT_EQ(ValidName(bytes), valid) << name;
  }
}

}  // namespace
