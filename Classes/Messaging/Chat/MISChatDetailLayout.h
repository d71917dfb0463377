#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::ui {
class UIControl;
class UIView;
} // namespace platform::ui

// The measures of the member avatar grids: four avatars a row, each with its name
// below, spaced by one indent between them and at the edges. The chat details page and
// the member grid page lay their grids out with them. They follow the main screen's
// width and the system version (flatter, wider avatars from system 7 on).
namespace MISChatDetailLayout {

// System 7 and later: the system version string read as a number is at least 7.
bool isSystem7OrLater();

// Adds one member after another to `contentView`, four a row from (indent, indent): the
// avatar (corner radius 5; the small avatar, with "Public" or "Avatar_default_small" as
// placeholder), the shown name below it in system 13 (wrapped, never higher than the
// avatar), and over the avatar an XButton carrying the contact that runs `open`. A member
// the contacts do not know keeps its place with the default picture, no name and a
// button that takes no tap.
void addMemberGrid(platform::ui::UIView& contentView, const std::vector<int64_t>& memberIds,
                   const std::function<void(platform::ui::UIControl&)>& open);
// rows × row height + (rows + 1) × indent, rows = ⌈members / 4⌉ (one indent for none).
double memberGridHeight(size_t members);

} // namespace MISChatDetailLayout

// The gap between avatars and at the grid's edges: 8 on system 7 and later, else 4.
double kChatDetailLayoutCellAvatarIndent();
// The side of one avatar: (W − 5 × indent) / 4 on system 7 and later,
// (W − 5 × indent − 20) / 4 before.
double kChatDetailLayoutCellAvatarImageSize();
// The height of one grid row (avatar and name): (W − 20) / 4 + 30 on system 7 and
// later, (W − 5 × indent − 20) / 4 + 30 before.
double kChatDetailLayoutCellAvatarSizeHeight();
