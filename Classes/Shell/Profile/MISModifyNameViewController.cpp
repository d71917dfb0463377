/*
 * Edits the user's name in a one-row table and sends it to the server. Typing is held to the
 * length limit as it happens, while goSave checks for an empty name and unsupported characters. A
 * save stores the request, and the two notifications end the wait: a matching answer closes the
 * page, a loss leaves it open for another try. The account's own name is not written here.
 */
#include "Shell/Profile/MISModifyNameViewController.h"

#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UTF16.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"

using namespace platform::ui;

std::shared_ptr<MISModifyNameViewController> MISModifyNameViewController::initWithNibName() {
    auto vc = platform::ui::create<MISModifyNameViewController>();
    vc->setTitle("修改姓名");
    // Both observers are registered under the raw pointer, which is the key the destructor removes
    // them by. The weak actions keep the notification center from holding the page alive.
    platform::NotificationCenter::defaultCenter().addObserver(
        vc.get(), MISNotifyUserInfoUpdate2, weakAction(vc, &MISModifyNameViewController::modifyNameNofify));
    platform::NotificationCenter::defaultCenter().addObserver(
        vc.get(), MISNotifyRequestLost, weakAction(vc, &MISModifyNameViewController::nameLostNotify));
    return vc;
}

MISModifyNameViewController::~MISModifyNameViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Tests the member rather than calling textFieldCell(), which would build a cell during
    // destruction and ask for a shared pointer to an object already going away.
    if (textFieldCell_) textFieldCell_->textField()->setDelegate(nullptr);
}

void MISModifyNameViewController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    textFieldCell()->textField()->becomeFirstResponder();
}

std::shared_ptr<UIBarButtonItem> MISModifyNameViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonOK",
                                               "NavigationAndTabBar.bundle/NavigationButtonOKHL",
                                               weakAction(this, &MISModifyNameViewController::goSave));
    item->setAccessibilityLabel("保存");
    return item;
}

std::shared_ptr<UIView> MISModifyNameViewController::footerView() {
    const double width = UIScreen::mainScreen()->bounds().width();
    auto footer = UIView::initWithFrame(CGRect{{0, 0}, {width, 60}});
    // On a screen 320 wide the hint spans 10 to 290.
    auto hint = UILabel::initWithFrame(CGRect{{10, 5}, {width - 40, 20}});
    hint->setFont(UIFont::systemFontOfSize(12));
    hint->setTextColor(UIColor::grayColor());
    hint->setTextAlignment(NSTextAlignment::Left);
    hint->setBackgroundColor(UIColor::clearColor());
    hint->setText("让更多的人认识你，记住你");
    footer->addSubview(hint);
    return footer;
}

std::shared_ptr<MISSettingTextFieldCell> MISModifyNameViewController::textFieldCell() {
    // Filled from the account only on first use, so later calls return the same cell with whatever
    // the user has typed.
    if (!textFieldCell_) {
        textFieldCell_ = MISSettingTextFieldCell::initWithStyle(UITableViewCellStyle::Default, "");
        auto field = textFieldCell_->textField();
        field->setPlaceholder("请输入您的名字");
        field->setText(MISSetting::sharedSetting()->userName.get());
        field->setDelegate(sharedAs<UITextFieldDelegate>(this));
    }
    return textFieldCell_;
}

void MISModifyNameViewController::goSave() {
    auto field = textFieldCell()->textField();
    const std::string name = field->text();
    // Checked before validateName, so that a missing name gets its own message rather than the one
    // about special characters.
    if (name.empty()) {
        Utils::showAlert("请输入您的名字");
        return;
    }
    if (!Utils::validateName(name)) {
        Utils::showAlert("不支持特殊字符");
        return;
    }
    // Reached only by a name that passed both checks; a rejected one leaves the keyboard up for
    // correction.
    if (field->isFirstResponder()) field->resignFirstResponder();
    sentName_ = name;
    // Replaces any earlier request, so after a second save the answer to the first no longer
    // closes the page. A null result means the name did not go out now, and awaitsUpdate stays
    // false.
    nameRequest_ = MISMessageHandler::userInfoUpdateName(name);
    if (!nameRequest_) Utils::showDeafultWithMessage(kSaveOwedText);
}

void MISModifyNameViewController::modifyNameNofify(const platform::Notification&) {
    // The account took what was sent, whatever the field holds by now; only the answer
    // to this page's last request closes it.
    if (!sentName_ || !MISMessageHandler::handler()->isAnswerTo(nameRequest_)) return;
    // Cleared before the pop, so the page no longer counts as waiting while it animates away.
    nameRequest_ = nullptr;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MISModifyNameViewController::nameLostNotify(const platform::Notification& notification) {
    // The loss notice is a general one, so those about other requests are passed over.
    if (!Notifications::isLossOf(notification, nameRequest_)) return;
    nameRequest_ = nullptr;
    sentName_.reset();
}

std::optional<bool> MISModifyNameViewController::shouldChangeCharactersInRange(UITextField& textField, NSRange range,
                                                                               const std::string& string) {
    // Works out the text as it would be after the edit, since the platform asks before applying
    // it. An edit that gives no result is refused.
    const auto changed = UTF16::replace(textField.text(), range, string);
    if (!changed) return false;
    const size_t length = Utils::utf16Length(*changed);
    // With "abcdefgh" in the field, pasting "xyz" at the end would make 11 units: the field is set
    // to "abcdefghxy" and the answer is false, so the platform does not insert the paste as well.
    if (length > kMaxNameLength) textField.setText(Utils::utf16Prefix(*changed, kMaxNameLength));
    return length <= kMaxNameLength || string.find('\n') != std::string::npos;
}

std::optional<int64_t> MISModifyNameViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISModifyNameViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISModifyNameViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // The one kept cell is returned instead of a reused one, so a table reload does not lose the
    // typed name.
    return textFieldCell();
}

void MISModifyNameViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    view()->endEditing(true);
}
