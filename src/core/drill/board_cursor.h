#pragma once

// The keyboard cursor over the 10 × 10 board: which tile a cursor key moves it to.

namespace numora {

enum class CursorMove { kRight, kLeft, kDown, kUp, kRowStart, kRowEnd };

// The tile (1..100) the cursor reaches from tile by move. Left and right run through the tiles in
// reading order, from 100 on to 1 and back; up and down stay in the column, from the bottom row
// to the top one and back; row start and end go to the ends of the row.
int MoveBoardCursor(int tile, CursorMove move);

}  // namespace numora
