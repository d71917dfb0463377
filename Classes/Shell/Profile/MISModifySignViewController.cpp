/*
 * Edits the user's signature, or the growth statement, in a text view with a count of the
 * characters left. Unlike a hard limit, the count may run below zero while typing; goSave is where
 * an overlong text is stopped. A save stores its request, and the page then closes on the matching
 * answer or stays open if the request is lost. Edits pass shouldChangeTextInRange first, and the
 * count follows once the text has changed.
 */
#include "Shell/Profile/MISModifySignViewController.h"

#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessageHandler.h"

#include <cstdio>

using namespace platform::ui;

namespace {
// Stands in the text for input that isSupportUChar rejects; it takes 4 units of the allowed length
// itself.
const char kEmojiMarker[] = "[表情]";
} // namespace

std::shared_ptr<MISModifySignViewController> MISModifySignViewController::create() {
    auto vc = platform::ui::create<MISModifySignViewController>();
    // Registered under the raw pointer, the key the destructor uses to remove both observers, with
    // weak actions so that the page can still be released.
    platform::NotificationCenter::defaultCenter().addObserver(
        vc.get(), MISNotifyUserInfoUpdate5, weakAction(vc, &MISModifySignViewController::modifySignNofify));
    platform::NotificationCenter::defaultCenter().addObserver(
        vc.get(), MISNotifyRequestLost, weakAction(vc, &MISModifySignViewController::signLostNotify));
    return vc;
}

MISModifySignViewController::~MISModifySignViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Looks at the member, not the getter, which would create a text view and need a shared
    // pointer to the page while it is being destroyed.
    if (contentTextView_) contentTextView_->setDelegate(nullptr);
}

void MISModifySignViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    // signType is read here once, so it has to be set before the view loads. goSave reuses this
    // title in its alert.
    setTitle(signType == kGrowthStatement ? "成长宣言" : "个性签名");
    view()->addSubview(contentTextView());
    // Added after the text view, so that the count is drawn over the text view's lower right
    // corner.
    view()->addSubview(countLabel());
    updateCountLabel();
    contentTextView()->becomeFirstResponder();
}

void MISModifySignViewController::viewDidAppear(bool animated) {
    MISViewController::viewDidAppear(animated);
    // Only the first appearance raises the keyboard; coming back from a screen opened above leaves
    // it as it was.
    if (appeared_) return;
    appeared_ = true;
    contentTextView()->becomeFirstResponder();
}

std::shared_ptr<UIBarButtonItem> MISModifySignViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonOK",
                                               "NavigationAndTabBar.bundle/NavigationButtonOKHL",
                                               weakAction(this, &MISModifySignViewController::goSave));
    item->setAccessibilityLabel("保存");
    return item;
}

std::shared_ptr<UITextView> MISModifySignViewController::contentTextView() {
    if (!contentTextView_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        auto v = UITextView::initWithFrame(CGRect{{10, 10}, {width - 20, 100}});
        v->setTextAlignment(NSTextAlignment::Left);
        v->setBackgroundColor(UIColor::whiteColor());
        v->setFont(UIFont::systemFontOfSize(14));
        v->setKeyboardType(UIKeyboardType::Default);
        v->setReturnKeyType(UIReturnKeyType::Default);
        v->layer().borderColor = UIColor::lightGrayColor();
        v->layer().borderWidth = 1;
        v->layer().cornerRadius = 8;
        v->setShowsVerticalScrollIndicator(true);
        v->setShowsHorizontalScrollIndicator(false);
        // Set before the delegate is attached, so this first fill does not pass through the page's
        // own edit handling.
        v->setText(MISSetting::sharedSetting()->signature.get());
        v->setDelegate(sharedAs<UITextViewDelegate>(this));
        contentTextView_ = v;
    }
    return contentTextView_;
}

std::shared_ptr<UILabel> MISModifySignViewController::countLabel() {
    if (!countLabel_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        // With a width of 320 the label spans 255 to 305 and 90 to 110, inside the text view's
        // frame, which ends at 310 and 110.
        auto label = UILabel::initWithFrame(CGRect{{width - 65, 90}, {50, 20}});
        label->setTextAlignment(NSTextAlignment::Right);
        label->setFont(UIFont::systemFontOfSize(14));
        label->setBackgroundColor(UIColor::clearColor());
        countLabel_ = label;
    }
    return countLabel_;
}

void MISModifySignViewController::updateCountLabel() {
    // Made signed so that the subtraction can go negative: three units too many show as -3 in red,
    // while a text exactly at the limit shows 0 in grey. Units are UTF-16, so a character outside
    // the basic plane counts as two.
    const int64_t length = static_cast<int64_t>(Utils::utf16Length(contentTextView()->text()));
    countLabel()->setText(std::to_string(kMaxSignLength - length));
    countLabel()->setTextColor(length <= kMaxSignLength ? UIColor::grayColor() : UIColor::redColor());
}

void MISModifySignViewController::goSave() {
    const std::string text = contentTextView()->text();
    // An empty text passes, which lets the user clear the signature.
    if (static_cast<int64_t>(Utils::utf16Length(text)) > kMaxSignLength) {
        char message[128];
        std::snprintf(message, sizeof message, "%s不能起过%d个字", title().c_str(), static_cast<int>(kMaxSignLength));
        Utils::showAlert(message);
        return;
    }
    sentSign_ = text;
    // A newer save takes the place of the earlier request, whose answer then no longer matches.
    // Null means the text could not go out now, and the user is told so while the page stays.
    signRequest_ = MISMessageHandler::userInfoUpdateSignature(text);
    if (!signRequest_) Utils::showDeafultWithMessage(kSaveOwedText);
}

void MISModifySignViewController::modifySignNofify(const platform::Notification&) {
    // The account took what was sent, whatever the text view holds by now; only the
    // answer to this page's last request closes it.
    if (!sentSign_ || !MISMessageHandler::handler()->isAnswerTo(signRequest_)) return;
    // Forgotten before the pop, so a repeated notification does not find the same request waiting.
    signRequest_ = nullptr;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MISModifySignViewController::signLostNotify(const platform::Notification& notification) {
    // Losses of other requests arrive here too and must not end this page's wait.
    if (!Notifications::isLossOf(notification, signRequest_)) return;
    signRequest_ = nullptr;
    sentSign_.reset();
}

std::optional<bool> MISModifySignViewController::shouldChangeTextInRange(UITextView& textView, NSRange,
                                                                         const std::string& text) {
    // An empty replacement is a deletion and has to pass before the checks on typed characters.
    if (text.empty()) return true;
    // The return key alone closes the keyboard instead of adding a line; a longer pasted text that
    // contains line feeds does not match this.
    if (text == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    const std::u16string units = Utils::utf16Units(text);
    if (!units.empty() && !Utils::isSupportUChar(units.front())) {
        // With "ab" in the view, rejected input leaves "ab[表情]". Since the platform's own edit is
        // refused, the count is refreshed here rather than left to textViewDidChange.
        textView.setText(textView.text() + kEmojiMarker);
        updateCountLabel();
        return false;
    }
    return true;
}

void MISModifySignViewController::textViewDidChange(UITextView&) { updateCountLabel(); }

void MISModifySignViewController::touchesEnded(const std::vector<UITouch>& touches) {
    MISViewController::touchesEnded(touches);
    // A touch that reaches the page's own view, outside the text view, puts the keyboard away.
    view()->endEditing(true);
}
