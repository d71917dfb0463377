/*
 * Shows a short text in a rounded bubble that takes its size from its label. The bubble starts
 * hidden, and setText shows or hides it by whether the text is empty.
 */
#include "Shell/MISSignView.h"

#include "Core/Utils.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Shell/UIView+AutoLayout.h"

using namespace platform::ui;

std::shared_ptr<MISSignView> MISSignView::create() { return platform::ui::create<MISSignView>(); }

std::shared_ptr<MISSignView> MISSignView::autoLayoutSignView() {
    auto v = create();
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    return v;
}

void MISSignView::initialize() {
    UIView::initialize();
    setHidden(true);

    auto bg = AutoLayout::autoLayoutView();
    bg->setBackgroundColor(UIColor::rgb(247, 247, 247));
    bg->layer().cornerRadius = 5;
    addSubview(bg);
    addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|[bg]|", 0, {}, {{"bg", bg}}));
    addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:|[bg]|", 0, {}, {{"bg", bg}}));

    label_ = AutoLayout::autoLayoutLabel();
    label_->setTextColor(UIColor::grayColor());
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setFont(UIFont::systemFontOfSize(12));
    label_->setNumberOfLines(2);
    label_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    // Wrapping is measured at a third of the screen's width, so on a screen 320 points wide the
    // label breaks its text after about 106 points.
    label_->setPreferredMaxLayoutWidth(UIScreen::mainScreen()->bounds().width() / 3);
    label_->setTextAlignment(NSTextAlignment::Left);
    addSubview(label_);
    // The 3-point pins also size the bubble from the label: content 40 wide makes it 46 wide,
    // unless the owner's constraints set another width.
    addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|-3-[label]-3-|", 0, {}, {{"label", label_}}));
    addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:|-3-[label]-3-|", 0, {}, {{"label", label_}}));
}

void MISSignView::setText(const std::string& text) {
    // The whole text is kept for text(), while the label receives only what shownText returns.
    text_ = text;
    if (!text.empty()) {
        setHidden(false);
        // Two lines of it at most are shown: its start, never the whole of a long text.
        label_->setText(Utils::shownText(text, Utils::kShownLineLength));
    } else {
        setHidden(true);
    }
}
