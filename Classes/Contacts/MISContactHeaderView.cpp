/*
 * Builds a reusable table section header from two subviews made on demand, a background picture
 * and a title label; initialization adds both to the content view, and later title changes and
 * reuse touch only the label's text.
 */
#include "Contacts/MISContactHeaderView.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISContactHeaderView> MISContactHeaderView::initWithReuseIdentifier(const std::string& reuseIdentifier) {
    return platform::ui::create<MISContactHeaderView>(reuseIdentifier);
}

void MISContactHeaderView::initialize() {
    UITableViewHeaderFooterView::initialize();
    // The picture goes in first so that the label, added after it, is drawn above it.
    contentView()->addSubview(backgroundImageView());
    contentView()->addSubview(titleLabel());
}

const std::shared_ptr<UIImageView>& MISContactHeaderView::backgroundImageView() {
    if (!backgroundImageView_) {
        // The screen width is read once, when the view is first made; nothing here resizes the
        // view afterwards.
        const double width = UIScreen::mainScreen()->bounds().width();
        backgroundImageView_ = UIImageView::initWithFrame(CGRect{{0, 0}, {width, heightForHeader()}});
        backgroundImageView_->setImage(UIImage::imageNamed("TableViewSectionTitleBg"));
    }
    return backgroundImageView_;
}

const std::shared_ptr<UILabel>& MISContactHeaderView::titleLabel() {
    if (!titleLabel_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        // Leaves 10 points on the left and 15 on the right: on a 320-point screen the label runs
        // from 10 to 305.
        titleLabel_ = UILabel::initWithFrame(CGRect{{10, 0}, {width - 25, heightForHeader()}});
        titleLabel_->setBackgroundColor(UIColor::clearColor());
        titleLabel_->setTextColor(UIColor::darkGrayColor());
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(13));
        titleLabel_->setShadowColor(UIColor::whiteColor());
        titleLabel_->setShadowOffset(CGSize{0.5, 0.5});
    }
    return titleLabel_;
}

void MISContactHeaderView::setTitle(const std::string& title) { titleLabel()->setText(title); }

void MISContactHeaderView::prepareForReuse() {
    UITableViewHeaderFooterView::prepareForReuse();
    titleLabel()->setText("");
}
