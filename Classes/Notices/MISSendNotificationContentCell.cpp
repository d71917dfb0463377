/*
 * Builds the composer's body row in one pass and lays its three views out from the screen width
 * and two height constants. The text view comes first because the hint and the counter both read
 * its text for their starting values, and because views added later draw above it. Later changes
 * reach the views through the row's accessors, and the geometry stays as set here.
 */
#include "Notices/MISSendNotificationContentCell.h"

#include "Core/Utils.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextView.h"

#include <string>

using namespace platform::ui;

namespace {
constexpr double kContentCellHeight = 150;
constexpr double kContentCounterHeight = 20;
} // namespace

std::shared_ptr<MISSendNotificationContentCell> MISSendNotificationContentCell::create() {
    return platform::ui::create<MISSendNotificationContentCell>();
}

void MISSendNotificationContentCell::prepare() {
    setHeight(kContentCellHeight);
    const double W = UIScreen::mainScreen()->bounds().width();

    // The text view gets 150 - 10 - 20 = 120 of height, so it spans 5 to 125; the counter starts
    // at 150 - 5 - 20 = 125, right below it.
    const CGRect textFrame{{10, 5}, {W - 20, kContentCellHeight - 10 - kContentCounterHeight}};
    contentTextView_ = UITextView::initWithFrame(textFrame);
    contentTextView_->setFont(UIFont::systemFontOfSize(14));
    contentTextView_->setTextColor(mainTextColor());
    contentTextView_->setBackgroundColor(UIColor::clearColor());
    contentTextView_->setShowsVerticalScrollIndicator(true);
    contentView()->addSubview(contentTextView_);

    // Over the text view's top left, as wide as six tenths of it.
    remarkLabel_ = UILabel::initWithFrame(CGRect{{textFrame.minX() + 5, textFrame.minY() + 5},
                                                 {textFrame.width() * 0.6, UIFont::systemFontOfSize(14).lineHeight()}});
    remarkLabel_->setFont(UIFont::systemFontOfSize(14));
    remarkLabel_->setTextColor(hintColor());
    if (contentTextView_->text().empty()) remarkLabel_->setText("还可以输入200字");
    contentView()->addSubview(remarkLabel_);

    coutLabel_ = UILabel::initWithFrame(
        CGRect{{W - 15 - 100, kContentCellHeight - 5 - kContentCounterHeight}, {100, kContentCounterHeight}});
    coutLabel_->setFont(UIFont::systemFontOfSize(12));
    coutLabel_->setTextColor(hintColor());
    coutLabel_->setTextAlignment(NSTextAlignment::Right);
    // Counted in UTF-16 units, as the composer counts, so a character outside the basic plane adds
    // two.
    coutLabel_->setText(std::to_string(Utils::utf16Length(contentTextView_->text())) + "/200");
    contentView()->addSubview(coutLabel_);

    addBottomLine();
}
