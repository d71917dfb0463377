/*
 * Lays out a caption, a scrolling line of names and a confirm button, then keeps the last two in
 * step with a selection. The parts are created in initialize, and the update methods use them
 * unchecked, so it must have run first. Constraints place the caption, scroll view and button; the
 * names label sits in the scroll view by frame and is resized on each update.
 */
#include "Pickers/MISSelectedUsersFooterView.h"

#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Pickers/MISRecipientTreeSelection.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScrollView.h"

using namespace platform::ui;

namespace {
const UIColor kFooterGreen = UIColor::rgb(58, 193, 54);
constexpr double kFooterFontSize = 14;
} // namespace

std::shared_ptr<MISSelectedUsersFooterView> MISSelectedUsersFooterView::autoLayoutFooterView() {
    auto view = platform::ui::create<MISSelectedUsersFooterView>();
    // Keeps the autoresizing mask from adding constraints that would clash with the page's own. No
    // constraint here fixes the strip's height, so the page has to supply kHeight.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

void MISSelectedUsersFooterView::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::whiteColor());

    titleLabel_ = AutoLayout::autoLayoutLabel();
    titleLabel_->setText("已选择:");
    titleLabel_->setFont(UIFont::systemFontOfSize(kFooterFontSize));
    // The 255.0 keeps the division in floating point, giving about 0.28; with integers it would be
    // 0, which is black.
    titleLabel_->setTextColor(UIColor::colorWithWhite(71 / 255.0));
    addSubview(titleLabel_);

    selectedUsersScrollView_ = AutoLayout::autoLayoutScrollView();
    selectedUsersScrollView_->setPagingEnabled(true);
    selectedUsersScrollView_->setShowsHorizontalScrollIndicator(false);
    selectedUsersScrollView_->setShowsVerticalScrollIndicator(false);
    addSubview(selectedUsersScrollView_);

    // Placed by frame inside the strip: its width is the measured text.
    selectedUsersLabel_ = UILabel::create();
    selectedUsersLabel_->setFont(UIFont::systemFontOfSize(kFooterFontSize));
    selectedUsersLabel_->setTextColor(UIColor::blackColor());
    selectedUsersLabel_->setNumberOfLines(1);
    selectedUsersScrollView_->addSubview(selectedUsersLabel_);

    selectedConfirmButton_ = AutoLayout::autoLayoutButton();
    selectedConfirmButton_->setTitle("确认", UIControlStateNormal);
    selectedConfirmButton_->setTitleColor(kFooterGreen, UIControlStateNormal);
    selectedConfirmButton_->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    selectedConfirmButton_->layer().borderWidth = 1;
    selectedConfirmButton_->layer().borderColor = kFooterGreen;
    selectedConfirmButton_->layer().cornerRadius = 4;
    addSubview(selectedConfirmButton_);

    const std::map<std::string, std::shared_ptr<UIView>> views{{"title", titleLabel_},
                                                               {"names", selectedUsersScrollView_},
                                                               {"button", selectedConfirmButton_}};
    // Gaps and button take 105 points of the width (10 + 5 + 10 + 70 + 10), leaving the rest to
    // caption and names. At a height of 44 the button is 30 high.
    for (const char* format : {"H:|-10-[title]-5-[names]-10-[button(70)]-10-|", "V:|[title]|", "V:|[names]|",
                               "V:|-7-[button]-7-|"})
        addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

void MISSelectedUsersFooterView::updateSelectedLabel(const std::string& names) {
    // The strip scrolls over the whole list of chosen names, so it is bounded as a text shown
    // whole rather than as one row's line: hundreds of names still show, a name of megabytes
    // is never measured and laid out whole.
    const std::string shown = Utils::shownText(names);
    selectedUsersLabel_->setText(shown);
    // Measures the shortened text in the label's own font, so the width fits what is displayed.
    const double width = MISCommen::mis_sizeWithFont(shown, selectedUsersLabel_->font()).width;
    selectedUsersLabel_->setFrame(CGRectMake(0, 0, width, kHeight));
    // The content is no taller than the strip, so only the width can call for scrolling.
    selectedUsersScrollView_->setContentSize(CGSize{width, kHeight});
}

void MISSelectedUsersFooterView::updateSelectedConfirmButton(int64_t count) {
    // A count of 0 gives "确认(0)", not the plain starting title.
    selectedConfirmButton_->setTitle("确认(" + std::to_string(count) + ")", UIControlStateNormal);
}

void MISSelectedUsersFooterView::updateWithSelection(const MISRecipientTreeSelection& selection) {
    // Both values are read as stored, so the selection must be up to date before this call.
    updateSelectedLabel(selection.selectedNamesString);
    updateSelectedConfirmButton(selection.selectedUsersCount);
}
