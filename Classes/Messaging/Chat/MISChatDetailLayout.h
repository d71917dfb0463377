#pragma once
// The measures of the member avatar grids: four avatars a row, each with its name
// below, spaced by one indent between them and at the edges. The chat details page and
// the member grid page lay their grids out with them. They follow the main screen's
// width and the system version (flatter, wider avatars from system 7 on).
namespace MISChatDetailLayout {

// System 7 and later: the system version string read as a number is at least 7.
bool isSystem7OrLater();

} // namespace MISChatDetailLayout

// The gap between avatars and at the grid's edges: 8 on system 7 and later, else 4.
double kChatDetailLayoutCellAvatarIndent();
// The side of one avatar: (W − 5 × indent) / 4 on system 7 and later,
// (W − 5 × indent − 20) / 4 before.
double kChatDetailLayoutCellAvatarImageSize();
// The height of one grid row (avatar and name): (W − 20) / 4 + 30 on system 7 and
// later, (W − 5 × indent − 20) / 4 + 30 before.
double kChatDetailLayoutCellAvatarSizeHeight();
