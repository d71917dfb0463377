/*
 * Lays labels out on three fixed lines, sized once from the main screen's width. The captions and
 * the receipt state have fixed widths, and the title and the sender take the room that is left.
 * prepare() takes the labels from their getters, which make them on demand, so a page that calls
 * the same getter later writes to the label already in the row.
 */
#include "Notices/MISNoticeDetailParentTitleCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
constexpr double kParentNoticeInset = 15;
constexpr double kParentNoticeLine = 20;
constexpr double kParentNoticeCaptionWidth = 50;
constexpr double kParentNoticeFromWidth = 40;
constexpr double kParentNoticeStatusWidth = 60;

// The label comes back without a frame. Its clear background lets the row's own show through, and
// the empty default text suits labels that a page fills later.
std::shared_ptr<UILabel> parentNoticeLabel(double size, const UIColor& color, const std::string& text = "",
                                           NSTextAlignment alignment = NSTextAlignment::Left) {
    auto label = UILabel::create();
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(UIColor::clearColor());
    label->setText(text);
    return label;
}
} // namespace

std::shared_ptr<MISNoticeDetailParentTitleCell> MISNoticeDetailParentTitleCell::create() {
    return platform::ui::create<MISNoticeDetailParentTitleCell>();
}

void MISNoticeDetailParentTitleCell::prepare() {
    setHeight(kRowHeight);
    const double width = UIScreen::mainScreen()->bounds().width();
    const double first = 10, second = 40, third = 70;
    titleLabel()->setFrame(CGRect{{kParentNoticeInset, first}, {kParentNoticeCaptionWidth, kParentNoticeLine}});
    // The receipt state is measured from the right edge, and the title stops 10 points before it.
    // On a screen 375 wide the state starts at 300 and the title runs from 65 for 225 points.
    const double statusX = width - kParentNoticeInset - kParentNoticeStatusWidth;
    receiptStatusLabel()->setFrame(CGRect{{statusX, first}, {kParentNoticeStatusWidth, kParentNoticeLine}});
    const double contentX = kParentNoticeInset + kParentNoticeCaptionWidth;
    titleContentLabel()->setFrame(CGRect{{contentX, first}, {statusX - 10 - contentX, kParentNoticeLine}});
    fromLabel()->setFrame(CGRect{{kParentNoticeInset, second}, {kParentNoticeFromWidth, kParentNoticeLine}});
    const double fromX = kParentNoticeInset + kParentNoticeFromWidth;
    // From the end of the caption to the right inset: 375 - 15 - 55 = 305 points on a screen 375
    // wide.
    fromContentLabel()->setFrame(CGRect{{fromX, second}, {width - kParentNoticeInset - fromX, kParentNoticeLine}});
    timeLabel()->setFrame(CGRect{{kParentNoticeInset, third}, {width - 2 * kParentNoticeInset, kParentNoticeLine}});
    // Places the labels held at this moment; one given to a setter later gets neither a frame nor
    // a parent view here.
    for (const auto& label :
         {titleLabel(), titleContentLabel(), receiptStatusLabel(), fromLabel(), fromContentLabel(), timeLabel()})
        contentView()->addSubview(label);
    addBottomLine();
}

std::shared_ptr<UILabel> MISNoticeDetailParentTitleCell::titleLabel() {
    if (!titleLabel_) titleLabel_ = parentNoticeLabel(15, UIColor::blackColor(), "标题:");
    return titleLabel_;
}

std::shared_ptr<UILabel> MISNoticeDetailParentTitleCell::titleContentLabel() {
    if (!titleContentLabel_) titleContentLabel_ = parentNoticeLabel(15, UIColor::blackColor());
    return titleContentLabel_;
}

std::shared_ptr<UILabel> MISNoticeDetailParentTitleCell::receiptStatusLabel() {
    // The row carries this text from the start, until a page changes it.
    if (!receiptStatusLabel_)
        receiptStatusLabel_ = parentNoticeLabel(14, UIColor::blackColor(), "已回执", NSTextAlignment::Right);
    return receiptStatusLabel_;
}

std::shared_ptr<UILabel> MISNoticeDetailParentTitleCell::fromLabel() {
    if (!fromLabel_) fromLabel_ = parentNoticeLabel(14, UIColor::grayColor(), "来自:");
    return fromLabel_;
}

std::shared_ptr<UILabel> MISNoticeDetailParentTitleCell::fromContentLabel() {
    if (!fromContentLabel_) fromContentLabel_ = parentNoticeLabel(14, UIColor::grayColor());
    return fromContentLabel_;
}

std::shared_ptr<UILabel> MISNoticeDetailParentTitleCell::timeLabel() {
    if (!timeLabel_) timeLabel_ = parentNoticeLabel(14, UIColor::grayColor());
    return timeLabel_;
}
