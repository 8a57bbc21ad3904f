#pragma once

// What the drill board tells assistive tools. The board holds the keyboard focus for its grid of
// tiles (a pressed tile is disabled and could not hold it), so the board reports the tile under
// its keyboard cursor as its focused child, and that tile reports the focused state; the board
// itself is named 「数のばん」. The tiles keep their number as name and their press action.

class QAccessibleInterface;
class QObject;
class QString;

namespace numora {

// The interfaces of the board and its tiles, for QAccessible::installFactory.
QAccessibleInterface* BoardAccessibleFactory(const QString& className, QObject* object);

// The board's accessible name and description.
inline constexpr const char* kBoardAccessibleName = "数のばん";
inline constexpr const char* kBoardAccessibleDescription =
    "矢印キーで数をえらび、スペースかEnterで押します";

}  // namespace numora
