/*
 * Turns a cursor key into a tile by splitting the tile into a zero-based row and column, then
 * wrapping them modulo the board size.
 */
#include "core/drill/board_cursor.h"

namespace numora {

int MoveBoardCursor(int tile, CursorMove move) {
  const int row = (tile - 1) / 10;
  const int column = (tile - 1) % 10;
  switch (move) {
    case CursorMove::kRight:
      return tile % 100 + 1;
    case CursorMove::kLeft:
      return tile == 1 ? 100 : tile - 1;
    case CursorMove::kDown:
      return ((row + 1) % 10) * 10 + column + 1;
    case CursorMove::kUp:
      // Adding 9 instead of subtracting 1 keeps the row non-negative, so row 0 wraps to row 9:
      // tile 4 goes up to 94.
      return ((row + 9) % 10) * 10 + column + 1;
    case CursorMove::kRowStart:
      return row * 10 + 1;
    case CursorMove::kRowEnd:
      return row * 10 + 10;
  }
  return tile;
}

}  // namespace numora
