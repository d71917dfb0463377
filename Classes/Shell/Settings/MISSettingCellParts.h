#pragma once
// What the settings rows share: the side margin, the title and content labels, the
// picture of the picture rows, the visual-format constraints on the content view and
// the fitted height of the multi-line rows. Every row is white and places its
// subviews with constraints on its content view.
#include "Platform/ui/NSLayoutConstraint.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIImageView;
class UILabel;
class UITableViewCell;
class UIView;
} // namespace platform::ui

namespace MISSettingCellParts {

using Views = std::map<std::string, std::shared_ptr<platform::ui::UIView>>;

// 0.045 of the main screen's width, read when a row is made.
double padding();
// The row's own settings: white background.
void prepareRow(platform::ui::UITableViewCell& row);
// Left-aligned, bold system font 15, black, clear background.
std::shared_ptr<platform::ui::UILabel> titleLabel();
// Right-aligned, system font 15, grey, clear background.
std::shared_ptr<platform::ui::UILabel> contentLabel();
// 65 × 65 (by its constraints), aspect-fill, clear background, corner radius 5, clipped.
std::shared_ptr<platform::ui::UIImageView> avatarImageView();
// The formats with the metric "padding" (and the options), added to the content view.
void addFormats(const platform::ui::UITableViewCell& row, const std::vector<std::string>& formats, const Views& views,
                unsigned options = 0);
// view.attribute == content view.attribute × multiplier.
void relateToContentView(const platform::ui::UITableViewCell& row, const std::shared_ptr<platform::ui::UIView>& view,
                         platform::ui::NSLayoutAttribute attribute, double multiplier);
// The height a new row (default style, no reuse identifier) needs for the texts: its
// content view fitted to the main screen's width by 1000, plus 1.
double fittedHeight(const platform::ui::UITableViewCell& row);

} // namespace MISSettingCellParts
