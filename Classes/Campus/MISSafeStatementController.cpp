/*
 * Shows a fixed text with two controls beneath it and passes control on when the reader accepts.
 * The presenter sets the block before the page appears; viewDidLoad builds the views and ties the
 * buttons to goNext and hidenNextWithButton. The toggle writes to the shared MISSetting, which
 * MISSafeServiceFlow reads before it decides to present this page at all, while goNext closes the
 * stack and runs the block.
 */
#include "Campus/MISSafeStatementController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/WeakAction.h"

#include <array>
#include <map>

using namespace platform::ui;

namespace {

// Neighbouring literals join into one paragraph; only a comma ends it. The array size is fixed at
// five, so a dropped comma would merge two paragraphs and leave the last entry null, which
// statementText cannot append.
constexpr std::array<const char*, 5> kSafeStatementParagraphs = {
    "1、栖枫园安全服务来自于第三方安全产品提供商的安全服务为用户提供产品在正常使用状态下的移动历史轨迹和实时所在位置服务，"
    "岚屿通信在本项服务中仅为第三方安全产品提供商提供通信信息传输通道。",
    "2、这项服务在正常情况下为用户查询产品携带人的行动历史轨迹和实时所在位置提供了可能性，该项服务在产品故障、产品功能关闭、"
    "产品缺电、操作失误、服务器故障、第三方地图提供商服务异常或其他产品不能正常运行的情况下，均无法获取准确的、完整的、"
    "连续的位置数据，故该项服务不能保证提供的查询数据是连续的、全面的、完整的、准确无误的。",
    "3、用户仅能作这项服务当作了解和查询产品携带人（或产品安装对象）行动历史轨迹和实时所在位置的辅助性工具，当产品携带人"
    "（或产品安装对象）出现走失、被拐、被盗或其他意外情况时，本项服务并不保证向用户提供连续、全面、完整、准确无误的历史"
    "轨迹数据和实时所在位置数据，并不能保证此类位置数据对用户寻找产品携带人（或产品安装对象）提供有用的帮助。",
    "4、如果本项服务不能正常使用是非岚屿通信本身原因造成，则岚屿通信不承担任何法律责任。",
    "5、无论是基于违约、侵权或是其他与本项服务有关的纠纷的索赔，岚屿通信对用户的赔偿以岚屿通信从本项服务中以实际收取的"
    "通信服务费为限。",
};

} // namespace

std::shared_ptr<MISSafeStatementController> MISSafeStatementController::create() {
    auto page = platform::ui::create<MISSafeStatementController>();
    page->setTitle("免责声明");
    return page;
}

std::string MISSafeStatementController::statementText() {
    std::string text;
    for (const char* paragraph : kSafeStatementParagraphs) {
        // The separator goes before each paragraph but the first, so five paragraphs get four
        // separators and the text ends without blank lines.
        if (!text.empty()) text += "\n\n";
        text += paragraph;
    }
    return text;
}

void MISSafeStatementController::viewDidLoad() {
    MISViewController::viewDidLoad();

    textView_ = AutoLayout::autoLayoutTextView();
    textView_->setFont(UIFont::systemFontOfSize(15));
    textView_->setEditable(false);
    textView_->setShowsVerticalScrollIndicator(false);
    textView_->setShowsHorizontalScrollIndicator(false);
    textView_->setAlwaysBounceVertical(true);
    textView_->setBackgroundColor(UIColor::rgb(247, 247, 247));
    textView_->setText(statementText());

    nextButton_ = AutoLayout::autoLayoutButton();
    nextButton_->setTitle(std::string("好的，我知道了"), UIControlStateNormal);
    nextButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    nextButton_->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
    nextButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(15));
    nextButton_->addTarget(weakAction(this, &MISSafeStatementController::goNext), UIControlEventTouchUpInside);

    hidenNextButton_ = AutoLayout::autoLayoutButton();
    hidenNextButton_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    hidenNextButton_->setTitle(std::string("下次不再显示"), UIControlStateNormal);
    hidenNextButton_->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    hidenNextButton_->setImage(UIImage::imageNamed("AlertUnselected"), UIControlStateNormal);
    hidenNextButton_->setImage(UIImage::imageNamed("AlertSelected"), UIControlStateSelected);
    // The page owns the button and the button owns this handler, so a strong pointer here would
    // close a cycle and the page would never be freed.
    std::weak_ptr<MISSafeStatementController> weak = sharedAs<MISSafeStatementController>(this);
    hidenNextButton_->addTargetWithSender(
        [weak](UIControl& sender) {
            auto self = weak.lock();
            if (auto* button = dynamic_cast<UIButton*>(&sender); self && button) self->hidenNextWithButton(*button);
        },
        UIControlEventTouchUpInside);

    auto content = view();
    // The views join `content` before the constraints are added, since constraints on a view may
    // only name that view and its descendants.
    content->addSubview(textView_);
    content->addSubview(hidenNextButton_);
    content->addSubview(nextButton_);
    // The format strings below find the views by these keys, so a key and its use must change
    // together; "button" is the accept button.
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"textView", textView_}, {"button", nextButton_}, {"hidenNextButton", hidenNextButton_}};
    // The toggle has no left pin, so it grows leftwards from 20 points off the right edge. The
    // text view takes the height left over: in a view 500 high, 500 - 30 - 30 - 10 = 430.
    for (const char* format : {"H:|-10-[textView]-10-|", "H:|-10-[button]-10-|", "H:[hidenNextButton(>=100)]-20-|",
                               "V:|[textView][hidenNextButton(30)][button(30)]-10-|"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

void MISSafeStatementController::goNext() {
    // The dismissal may drop the last hold on this page: the block is taken first.
    const auto block = block_;
    dismissViewControllerAnimated(true);
    if (block) block();
}

// Each tap is stored, not just the state at acceptance: one tap stores true, a second stores false
// and the page will be presented again next time.
void MISSafeStatementController::hidenNextWithButton(UIButton& button) {
    button.setSelected(!button.isSelected());
    MISSetting::sharedSetting()->setIsHidenSafeStatement(button.isSelected());
}
