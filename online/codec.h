#pragma once

// The byte format of the messages (docs/online.md): a fixed header, then the
// body by type. The decoder trusts nothing: every length, number and range
// is checked, and the first fault is returned instead of a message.
#include <cstdint>
#include <span>
#include <vector>

#include "online/protocol.h"

namespace online {

enum class TDecodeError : uint8_t {
  None = 0,
  TooShort,  // shorter than the header
  TooLong,   // longer than MaxMessage
  Length,    // the length field disagrees with the frame's size
  BadVersion,
  UnknownType,  // no such type, or one that goes the other way
  Sequence,     // not one more than the last
  BodySize,     // the body is shorter or longer than its type's
  Field,        // a field out of its range
};

const char* ErrorText(TDecodeError error);

// The frame for `message`, numbered `seq`.
std::vector<uint8_t> Encode(const TMessage& message, uint32_t seq);

// Decodes one frame travelling `direction` on a connection whose last
// message was numbered `lastSeq`. On None, `out` holds the message; else
// `out` is left as it was.
TDecodeError Decode(std::span<const uint8_t> frame, TDirection direction, uint32_t lastSeq,
                    TMessage& out);

// Whether `name` may be a seat's name: 1 to MaxNameBytes bytes of well-formed
// UTF-8 with no control character.
bool ValidName(std::span<const uint8_t> name);

}  // namespace online
