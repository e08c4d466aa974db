#pragma once

#include <cstddef>

#include "online/protocol.h"

// The buffers in the wasm that the page writes a string into before a call,
// sized once for both sides: game_tables.cpp hands these sizes to the page,
// which never writes more (stringToUTF8 counts the closing zero).
// The browser's name for a key (KeyboardEvent.key): the longest the table
// knows is "ArrowRight"; a longer one is cut and matches none.
constexpr std::size_t KeyNameBytes = 32;
// A seat's name or its token as hex digits. A name cut to fit is still far
// longer than a valid one, so the cut cannot make it valid.
constexpr std::size_t TextInBytes = 64;
static_assert(TextInBytes > 2 * sizeof(online::TToken) && TextInBytes > 2 * online::MaxNameBytes);
