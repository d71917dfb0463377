/*
 * Builds the row's views and constraints once in initialize, and measures a title by laying out a
 * throwaway cell of the same class. The places of the views do not depend on which are hidden, so
 * whoever fills a row only sets texts, images and hidden flags. Since measuring and showing share
 * one layout, a changed margin or font reaches both.
 */
#include "Forum/MISClassCell.h"

#include "Messaging/MISBadgeView.h"
#include "Messaging/MISRedPointView.h"
#include "Shell/Settings/MISSettingCellParts.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;
namespace parts = MISSettingCellParts;

namespace {
// Both sides are written again as 25 and 35 in the format strings below; change them together, or
// the title wraps at a width that does not fit its slot.
constexpr double kClassCellIconSide = 25;
constexpr double kClassCellAvatarSide = 35;
} // namespace

std::shared_ptr<MISClassCell> MISClassCell::initWithStyle(UITableViewCellStyle style,
                                                          const std::string& reuseIdentifier) {
    return platform::ui::create<MISClassCell>(style, reuseIdentifier);
}

void MISClassCell::initialize() {
    UITableViewCell::initialize();
    parts::prepareRow(*this);
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);

    iconImageView_ = AutoLayout::autoLayoutImageView();
    iconImageView_->setImage(UIImage::imageNamed("Forum.bundle/Cl-icon-class"));
    iconImageView_->setHidden(true);

    titleLabel_ = parts::titleLabel();
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    const double width = UIScreen::mainScreen()->bounds().width();
    // A label of several lines needs this width to work out its own height. A screen 320 wide
    // leaves 320 - 25 - 10 - 35 = 250, less the padding.
    titleLabel_->setPreferredMaxLayoutWidth(width - parts::padding() - kClassCellIconSide - 10 - kClassCellAvatarSide);

    avatarImageView_ = AutoLayout::autoLayoutImageView();
    avatarImageView_->layer().cornerRadius = 2;
    // Without clipping, the corner radius would not cut the picture's corners.
    avatarImageView_->setClipsToBounds(true);

    badgeView_ = MISBadgeView::autoLayoutBadgeView();
    badgeView_->setHidden(true);
    notifyRedView_ = MISRedPointView::autoLayoutRedPointView();
    notifyRedView_->setHidden(true);

    auto content = contentView();
    // The views must be in the content view before constraints tie them to it. Later ones are
    // drawn on top, so the badge has to follow the avatar.
    for (const auto& v : std::vector<std::shared_ptr<UIView>>{iconImageView_, titleLabel_, avatarImageView_,
                                                               badgeView_, notifyRedView_})
        content->addSubview(v);
    const parts::Views views{{"iconImageView", iconImageView_},
                             {"titleLabel", titleLabel_},
                             {"avatarImageView", avatarImageView_},
                             {"notifyRedView", notifyRedView_}};
    // The title's 14.5 above and below tie the content view's height to the text, which is what
    // lets a fitted height grow with the lines. The red dot and the avatar are both pinned at the
    // right end, so a filled row should show one of them at most.
    parts::addFormats(*this,
                      {"H:|-padding-[iconImageView(25)]-[titleLabel]-10-[avatarImageView(35)]|",
                       "H:[notifyRedView(20)]-padding-|", "V:|-14.5-[titleLabel]-14.5-|", "V:[avatarImageView(35)]",
                       "V:[iconImageView(25)]"},
                      views);
    for (const auto& v : std::vector<std::shared_ptr<UIView>>{iconImageView_, notifyRedView_, avatarImageView_})
        parts::relateToContentView(*this, v, NSLayoutAttribute::CenterY, 1);
    // The badge sits on the avatar's top right corner.
    content->addConstraint(NSLayoutConstraint::constraintWithItem(badgeView_, NSLayoutAttribute::Top,
                                                                  NSLayoutRelation::Equal, avatarImageView_,
                                                                  NSLayoutAttribute::Top, 1, -2.5));
    // The avatar ends at the content view's right edge, so the badge reaches 10 beyond it and
    // would be cut if the content view clipped to its bounds.
    content->addConstraint(NSLayoutConstraint::constraintWithItem(badgeView_, NSLayoutAttribute::Right,
                                                                  NSLayoutRelation::Equal, avatarImageView_,
                                                                  NSLayoutAttribute::Right, 1, 10));
}

// Builds and lays out a new cell on each call and caches nothing. The result fits only the text
// passed in, so callers must pass the title exactly as the row will show it.
double MISClassCell::heigthForCellWithTitle(const std::string& title) {
    auto cell = initWithStyle(UITableViewCellStyle::Default, "");
    cell->titleLabel()->setText(title);
    return parts::fittedHeight(*cell);
}
