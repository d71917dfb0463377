/*
 * Fills a white row of fixed height with one inset text view and a hairline; a page writes the
 * notice's text through contentTextView().
 */
#include "Notices/MISNoticeDetailContentCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextView.h"

using namespace platform::ui;

std::shared_ptr<MISNoticeDetailContentCell> MISNoticeDetailContentCell::create() {
    return platform::ui::create<MISNoticeDetailContentCell>();
}

void MISNoticeDetailContentCell::prepare() {
    setHeight(kRowHeight);
    setBackgroundColor(UIColor::whiteColor());
    contentView()->setBackgroundColor(UIColor::whiteColor());
    constexpr double inset = 5;
    auto text = contentTextView();
    // The inset counts on both sides: on a screen 375 wide the text view is 365 by 140.
    text->setFrame(CGRect{{inset, inset}, {UIScreen::mainScreen()->bounds().width() - 2 * inset, kRowHeight - 2 * inset}});
    contentView()->addSubview(text);
    // Comes after setHeight(), since the line is placed from the row's current bounds.
    addBottomLine();
}

std::shared_ptr<UITextView> MISNoticeDetailContentCell::contentTextView() {
    if (!contentTextView_) {
        contentTextView_ = UITextView::create();
        contentTextView_->setEditable(false);
        contentTextView_->setFont(UIFont::systemFontOfSize(16));
        contentTextView_->setBackgroundColor(UIColor::whiteColor());
        contentTextView_->setShowsVerticalScrollIndicator(true);
    }
    return contentTextView_;
}
