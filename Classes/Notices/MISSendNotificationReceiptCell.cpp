/*
 * Lays out one receipts row from its two flags. The page sets the flags and the texts first;
 * layoutSubviews then picks the state word, its colour and the frames, and attaches the views to
 * the content view. The flag setters only store their value, so a change shows at the next layout
 * pass. The getters create a view but do not attach it, so a text can be set on a label long
 * before the row is laid out.
 */
#include "Notices/MISSendNotificationReceiptCell.h"

#include "Notices/MISSendNotificationReceiptViewController.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

namespace {
UIColor receiptRowGrey() { return UIColor::rgb(236, 237, 241); }
constexpr double kReceiptAvatar = 29;
constexpr double kReceiptStateWidth = 40;
constexpr double kReceiptTimeWidth = 110;
constexpr double kReceiptLine = 22;
constexpr double kReceiptRightInset = 10;
} // namespace

std::shared_ptr<MISSendNotificationReceiptCell> MISSendNotificationReceiptCell::create() {
    auto cell = platform::ui::create<MISSendNotificationReceiptCell>(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    return cell;
}

std::shared_ptr<UIImageView> MISSendNotificationReceiptCell::headImageView() {
    if (!headImageView_) {
        headImageView_ = UIImageView::create();
        headImageView_->setImage(UIImage::imageNamed(MISSendNotificationReceiptViewController::kDefaultHead));
        // The radius is just under half of the 29-point side, which makes the picture nearly
        // round; the clipping below is needed for the image itself to be cut to that shape.
        headImageView_->layer().cornerRadius = 14;
        headImageView_->setClipsToBounds(true);
    }
    return headImageView_;
}

std::shared_ptr<UILabel> MISSendNotificationReceiptCell::nameLabel() {
    if (!nameLabel_) {
        nameLabel_ = UILabel::create();
        nameLabel_->setFont(UIFont::systemFontOfSize(15));
        nameLabel_->setTextColor(UIColor::rgb(71, 71, 71));
        nameLabel_->setNumberOfLines(2);
    }
    return nameLabel_;
}

std::shared_ptr<UILabel> MISSendNotificationReceiptCell::stateLabel() {
    if (!stateLabel_) {
        stateLabel_ = UILabel::create();
        stateLabel_->setFont(UIFont::systemFontOfSize(12));
        stateLabel_->setTextAlignment(NSTextAlignment::Right);
    }
    return stateLabel_;
}

std::shared_ptr<UILabel> MISSendNotificationReceiptCell::timeLabel() {
    if (!timeLabel_) {
        timeLabel_ = UILabel::create();
        timeLabel_->setFont(UIFont::systemFontOfSize(10));
        timeLabel_->setTextColor(UIColor::rgb(188, 188, 188));
        timeLabel_->setTextAlignment(NSTextAlignment::Right);
    }
    return timeLabel_;
}

std::shared_ptr<UIView> MISSendNotificationReceiptCell::hLineView() {
    if (!hLineView_) {
        hLineView_ = UIView::create();
        hLineView_->setBackgroundColor(receiptRowGrey());
    }
    return hLineView_;
}

void MISSendNotificationReceiptCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    auto content = contentView();
    const CGRect b = content->bounds();
    if (isBlank_) {
        // A spacer row keeps nothing but its background, so views attached by an earlier pass have
        // to come off before the early return.
        for (const auto& view : std::initializer_list<std::shared_ptr<UIView>>{
                 headImageView(), nameLabel(), stateLabel(), timeLabel(), hLineView()})
            view->removeFromSuperview();
        setBackgroundColor(receiptRowGrey());
        return;
    }
    headImageView()->setFrame(CGRect{{15, 7}, {kReceiptAvatar, kReceiptAvatar}});
    const double nameX = 15 + kReceiptAvatar + 11;
    // The 130 points kept free at the right are the 110-point time column, its 10-point inset and
    // a 10-point gap. With a content width of 320 the name runs from 55 to 190 and the time starts
    // at 200. The lower bound of 0 keeps a very narrow row from giving a negative width.
    nameLabel()->setFrame(CGRect{{nameX, 0}, {std::max(0.0, b.width() - 130 - nameX), b.height()}});
    const double stateX = b.width() - kReceiptRightInset - kReceiptStateWidth;
    auto state = stateLabel();
    if (isReceipt_) {
        state->setText("已回执");
        state->setTextColor(UIColor::rgb(58, 193, 54));
        // State and time are two 22-point lines that together fill the 44-point row: 0 to 22 and
        // 22 to 44.
        state->setFrame(CGRect{{stateX, 0}, {kReceiptStateWidth, kReceiptLine}});
        timeLabel()->setFrame(CGRect{{b.width() - kReceiptRightInset - kReceiptTimeWidth, kReceiptLine},
                                     {kReceiptTimeWidth, kReceiptLine}});
        content->addSubview(timeLabel());
    } else {
        state->setText("未回执");
        state->setTextColor(UIColor::rgb(255, 88, 88));
        // Without a time the single line is centred: (44 - 22) / 2 = 11.
        state->setFrame(CGRect{{stateX, 11}, {kReceiptStateWidth, kReceiptLine}});
        // The row may have been laid out as confirmed before, with the time attached.
        timeLabel()->removeFromSuperview();
    }
    hLineView()->setFrame(CGRect{{0, b.height() - 1}, {b.width(), 1}});
    for (const auto& view :
         std::initializer_list<std::shared_ptr<UIView>>{headImageView(), nameLabel(), state, hLineView()})
        content->addSubview(view);
}
