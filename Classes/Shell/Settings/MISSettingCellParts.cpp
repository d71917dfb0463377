/*
 * Stateless helpers from which the row classes build themselves: they make the labels and picture,
 * then tie them to the row's content view with constraints. A view must be added to the content
 * view before its constraints are.
 */
#include "Shell/Settings/MISSettingCellParts.h"

#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableViewCell.h"
#include "Shell/UIView+AutoLayout.h"

using namespace platform::ui;

namespace MISSettingCellParts {

// A screen 320 wide gives 14.4.
double padding() { return 0.045 * UIScreen::mainScreen()->bounds().width(); }

void prepareRow(UITableViewCell& row) { row.setBackgroundColor(UIColor::whiteColor()); }

std::shared_ptr<UILabel> titleLabel() {
    auto label = AutoLayout::autoLayoutLabel();
    label->setTextAlignment(NSTextAlignment::Left);
    label->setFont(UIFont::boldSystemFontOfSize(15));
    label->setTextColor(UIColor::blackColor());
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}

std::shared_ptr<UILabel> contentLabel() {
    auto label = AutoLayout::autoLayoutLabel();
    label->setTextAlignment(NSTextAlignment::Right);
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor::grayColor());
    label->setBackgroundColor(UIColor::clearColor());
    return label;
}

std::shared_ptr<UIImageView> avatarImageView() {
    auto view = AutoLayout::autoLayoutImageView();
    view->setContentMode(UIViewContentMode::ScaleAspectFill);
    view->setBackgroundColor(UIColor::clearColor());
    view->layer().cornerRadius = 5;
    // Without clipping, the aspect-fill picture would spill over its frame and past the rounded
    // corners.
    view->setClipsToBounds(true);
    return view;
}

void addFormats(const UITableViewCell& row, const std::vector<std::string>& formats, const Views& views,
                unsigned options) {
    // The formats can name "padding" only because it is in this map; a new named metric has to be
    // added here.
    const std::map<std::string, double> metrics{{"padding", padding()}};
    for (const auto& format : formats)
        row.contentView()->addConstraints(
            NSLayoutConstraint::constraintsWithVisualFormat(format, options, metrics, views));
}

void relateToContentView(const UITableViewCell& row, const std::shared_ptr<UIView>& view, NSLayoutAttribute attribute,
                         double multiplier) {
    row.contentView()->addConstraint(NSLayoutConstraint::constraintWithItem(
        view, attribute, NSLayoutRelation::Equal, row.contentView(), attribute, multiplier, 0));
}

double fittedHeight(const UITableViewCell& row) {
    const CGSize target{UIScreen::mainScreen()->bounds().width(), 1000};
    // A wrapping row whose tallest label is 18 high needs 14.5 + 18 + 14.5 = 47, so 48 is
    // returned. The texts must be set before this call.
    return row.contentView()->systemLayoutSizeFittingSize(target).height + 1;
}

} // namespace MISSettingCellParts
