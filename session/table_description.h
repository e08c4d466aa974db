#pragma once

// What assistive technology is told of the table, in the window and on the page.
inline constexpr const char* TableDescription =
    "Your five cards are at the top left: the stock, the reserve and three row cards. "
    "The three computer players sit in the other corners, and up to sixteen centre piles "
    "lie in the middle.";
