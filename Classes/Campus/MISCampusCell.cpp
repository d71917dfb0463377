/*
 * Builds the row's four subviews in initialize and ties them together with constraints, leaving
 * the picture, the text and the badge values to whoever fills the row through its accessors. The
 * parts form a chain from the left: the icon hangs on the content view, the title on the icon and
 * the dot on the title. The badge stands apart, fixed to the right margin.
 */
#include "Campus/MISCampusCell.h"

#include "Messaging/MISBadgeView.h"
#include "Messaging/MISRedPointView.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

void MISCampusCell::initialize() {
    UITableViewCell::initialize();
    setBackgroundColor(UIColor::whiteColor());
    setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);

    avatarImageView_ = AutoLayout::autoLayoutImageView();
    avatarImageView_->layer().cornerRadius = 2;
    avatarImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    avatarImageView_->setClipsToBounds(true);
    titleLabel_ = AutoLayout::autoLayoutLabel();
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
    titleLabel_->setTextColor(UIColor::blackColor());
    titleLabel_->setTextAlignment(NSTextAlignment::Left);
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    notifyRedView_ = MISRedPointView::autoLayoutRedPointView();
    badgeView_ = MISBadgeView::autoLayoutBadgeView();
    // The parts join the content view before the constraints are made, because a constraint
    // between two views needs them to share an ancestor.
    auto content = contentView();
    for (const std::shared_ptr<UIView>& part :
         {std::static_pointer_cast<UIView>(avatarImageView_), std::static_pointer_cast<UIView>(titleLabel_),
          std::static_pointer_cast<UIView>(notifyRedView_), std::static_pointer_cast<UIView>(badgeView_)})
        content->addSubview(part);

    // The margin grows with the screen: 0.045 of a 375-point width is 16.875 points.
    const double margin = 0.045 * UIScreen::mainScreen()->bounds().width();
    makeConstraints(avatarImageView_, {avatarImageView_->left() == content->left() + margin,
                                       avatarImageView_->centerY() == content->centerY(),
                                       size(avatarImageView_) == CGSize{40, 40}});
    makeConstraints(titleLabel_, {titleLabel_->left() == avatarImageView_->right() + 10,
                                  titleLabel_->centerY() == content->centerY()});
    // The title has no width limit of its own; the last condition here bounds the dot's right
    // edge, so a long title cannot push the dot past the margin.
    makeConstraints(notifyRedView_, {notifyRedView_->left() == titleLabel_->right() + 10,
                                     notifyRedView_->centerY() == content->centerY(), notifyRedView_->width() == 20,
                                     notifyRedView_->height() == 20,
                                     notifyRedView_->right() <= content->right() - margin});
    makeConstraints(badgeView_, {badgeView_->right() == content->right() - margin,
                                 badgeView_->centerY() == content->centerY()});
}
