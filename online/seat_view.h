#pragma once

// What one seat may learn of the server's table, turned so that the seat
// sees itself in place 1. The only road from the server's cards to a client.
#include <cstdint>

#include "game/game.h"
#include "online/protocol.h"

namespace online {

// The table as `seat` (1..4) sees it. Cards only while a round runs.
TView SeatView(const TGame& game, uint8_t seat, TPhase phase, uint16_t deal, uint32_t ack);

// The Results dialog's figures as `seat` sees them: every seat's, turned.
// `gameOver`: whether some total reached the end of the game.
TResults SeatResults(const TGame& game, uint8_t seat, uint8_t winner, bool gameOver);

}  // namespace online
