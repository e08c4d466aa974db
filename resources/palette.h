#pragma once

#include <cstdint>

#include "platform/bitmap.h"

// Card body colours by colour number 1 to 4 (index 0 to 3): blue, red,
// green, yellow. The icon's cards wear the same colours as the faces.
inline constexpr uint32_t BodyColours[4] = {Rgb(85, 0, 255), Rgb(255, 0, 4), Rgb(0, 172, 29),
                                            Rgb(236, 244, 0)};
