/*
 * Makes a notice row and offers the small views its subclasses build it from. Creation leads to
 * initialize(), which ends in the virtual prepare(), where a subclass puts the helpers below to
 * use. There setHeight() has to come before addBottomLine(), because the line is placed from the
 * row's bounds at that moment. The helpers return the view they made, so a subclass can keep it
 * for later changes.
 */
#include "Notices/MISNoticeBaseCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISNoticeBaseCell> MISNoticeBaseCell::create() {
    return initWithStyle(UITableViewCellStyle::Default, "");
}

std::shared_ptr<MISNoticeBaseCell> MISNoticeBaseCell::initWithStyle(UITableViewCellStyle style,
                                                                    const std::string& reuseIdentifier) {
    return platform::ui::create<MISNoticeBaseCell>(style, reuseIdentifier);
}

void MISNoticeBaseCell::initialize() {
    UITableViewCell::initialize();
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    prepare();
}

void MISNoticeBaseCell::setHeight(double height) {
    height_ = height;
    // The origin is kept, so a row the table has already positioned changes only its size.
    setFrame(CGRect{frame().origin, {UIScreen::mainScreen()->bounds().width(), height}});
}

std::shared_ptr<UIView> MISNoticeBaseCell::addBottomLine(const UIColor& color) {
    // One device pixel in points: at a scale of 2 it is 0.5, so in a row 150 high the line starts
    // at 149.5.
    const double pixel = 1 / UIScreen::mainScreen()->scale();
    const CGRect b = bounds();
    auto line = UIView::initWithFrame(CGRect{{0, b.height() - pixel}, {b.width(), pixel}});
    line->setBackgroundColor(color);
    line->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    // The line goes on the row itself, so clearing the content view does not remove it.
    addSubview(line);
    return line;
}

std::shared_ptr<UILabel> MISNoticeBaseCell::addCaptionLabel(const std::string& text, const CGRect& frame) {
    auto label = UILabel::initWithFrame(frame);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(mainTextColor());
    contentView()->addSubview(label);
    return label;
}

std::shared_ptr<UIImageView> MISNoticeBaseCell::addNextArrow(double rowHeight) {
    const CGSize arrow{8, 13};
    // On a screen 375 wide and for a row 45 high, the arrow lands at x 352 (375 - 15 - 8) and y
    // 16.
    auto view = UIImageView::initWithFrame(CGRect{
        {UIScreen::mainScreen()->bounds().width() - 15 - arrow.width, (rowHeight - arrow.height) / 2}, arrow});
    view->setImage(UIImage::imageNamed("MISNotification.bundle/MISSendNotifiSelectNext"));
    contentView()->addSubview(view);
    return view;
}

std::shared_ptr<UILabel> MISNoticeBaseCell::rowLabel(double fontSize, const UIColor& color, NSTextAlignment alignment) {
    auto label = UILabel::create();
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}
