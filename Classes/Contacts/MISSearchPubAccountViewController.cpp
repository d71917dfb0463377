/*
 * Runs a one-row search form from typed text to the end of the wait. A tap on the button checks
 * the text and the connection, lays an overlay over the page's view and sends the request together
 * with searchWait_. The outcome comes back by one of three ways: the success notification, the
 * refusal notification or the callback given with the request, and each takes the overlay down.
 * Notifications reach every observer, so both handlers first match the answer against searchWait_.
 * The field and the button are made once and outlive the row that shows them.
 */
#include "Contacts/MISSearchPubAccountViewController.h"

#include "Core/Utils.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISSearchPubAccountViewController> MISSearchPubAccountViewController::create() {
    auto page = platform::ui::create<MISSearchPubAccountViewController>();
    page->setTitle("查找公众号");
    // Both observers are registered under the page's raw pointer, the same key the destructor
    // passes to removeObserver.
    platform::NotificationCenter::defaultCenter().addObserver(
        page.get(), MISSearchPubAccountSuccessNotify,
        weakAction(page, &MISSearchPubAccountViewController::handlerSearchPubAccount));
    platform::NotificationCenter::defaultCenter().addObserver(
        page.get(), MISSearchPubAccountErrorNotify,
        weakAction(page, &MISSearchPubAccountViewController::handlerSearchPubAccountError));
    return page;
}

MISSearchPubAccountViewController::~MISSearchPubAccountViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISSearchPubAccountViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    table()->setBackgroundView(nullptr);
}

void MISSearchPubAccountViewController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    // The field lives in the list's one row: the list lays it out first.
    table()->layoutIfNeeded();
    textField()->becomeFirstResponder();
}

void MISSearchPubAccountViewController::goBack() {
    // The overlay of a running search sits in the page's own view and is not touched here. Nothing
    // on this path ends searchWait_ either.
    Utils::hideWait();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

const std::shared_ptr<UITextField>& MISSearchPubAccountViewController::textField() {
    if (!textField_) {
        textField_ = AutoLayout::autoLayoutTextField();
        textField_->setBackgroundColor(UIColor::clearColor());
        textField_->setTextAlignment(NSTextAlignment::Left);
        textField_->setPlaceholder("请输入公众号");
        textField_->setClearButtonMode(UITextFieldViewMode::WhileEditing);
        textField_->setFont(UIFont::systemFontOfSize(14));
        textField_->setKeyboardType(UIKeyboardType::NumberPad);
        textField_->setReturnKeyType(UIReturnKeyType::Default);
        textField_->setDelegate(sharedAs<UITextFieldDelegate>(this));
    }
    return textField_;
}

const std::shared_ptr<UIButton>& MISSearchPubAccountViewController::searchButton() {
    if (!searchButton_) {
        searchButton_ = AutoLayout::autoLayoutButton();
        searchButton_->setTitle("查找", UIControlStateNormal);
        searchButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        searchButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
        searchButton_->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
        // The page owns the button, so an action holding the page strongly would keep both alive
        // for good.
        searchButton_->addTarget(weakAction(this, &MISSearchPubAccountViewController::clickSearch),
                                 UIControlEventTouchUpInside);
    }
    return searchButton_;
}

void MISSearchPubAccountViewController::clickSearch() {
    const std::string name = textField()->text();
    // Only a text of length zero is refused; spaces alone pass and are sent as typed. The keyboard
    // stays up on a refusal, since it is put away further down.
    if (name.empty()) {
        Utils::showAlert("输入内容不能为空");
        return;
    }
    textField()->resignFirstResponder();
    auto session = MISMessageHandler::handler();
    if (!session->isConnected()) {
        // No answer would come to take the overlay away.
        Utils::showFailedWithMessage("没有连接网络");
        return;
    }
    // The overlay goes up before the request is sent, so whichever way the search ends there is
    // one to take down.
    Utils::showWaitInView(view());
    // The callback may run after the page was popped and destroyed; with a weak pointer it then
    // does nothing, and a pending search does not keep the page alive. shared_from_this needs a
    // page owned by a shared_ptr, as create() makes it.
    std::weak_ptr<MISSearchPubAccountViewController> weak =
        std::static_pointer_cast<MISSearchPubAccountViewController>(shared_from_this());
    session->searchPubAccountWithPubAccountName(name, searchWait_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->isViewLoaded()) Utils::hideWaitInView(self->view());
        Utils::showFailedWithMessage(kSearchLostText);
    });
}

void MISSearchPubAccountViewController::handlerSearchPubAccount() {
    // Another page's search is not this one's answer.
    if (!MISMessageHandler::handler()->isAnswerTo(searchWait_)) return;
    searchWait_.end();
    if (isViewLoaded()) Utils::hideWaitInView(view());
}

void MISSearchPubAccountViewController::handlerSearchPubAccountError(const platform::Notification& notification) {
    if (!MISMessageHandler::handler()->isAnswerTo(searchWait_)) return;
    searchWait_.end();
    if (isViewLoaded()) Utils::hideWaitInView(view());
    // The pointer form of any_cast gives nullptr for an empty object or another type instead of
    // throwing. Such a notification, and one with an empty string, shows kSearchLostText.
    const auto* text = std::any_cast<std::string>(&notification.object);
    Utils::showFailedWithMessage(text && !text->empty() ? *text : std::string(kSearchLostText));
}

int64_t MISSearchPubAccountViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISSearchPubAccountViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // A new row each time, holding the page's one field and button.
    cell_ = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell_->setBackgroundColor(UIColor::whiteColor());
    cell_->setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto content = cell_->contentView();
    // Adding a view to a new parent takes it out of the old one, so a reload moves the field and
    // the button into the new row and the typed text is kept.
    content->addSubview(textField());
    content->addSubview(searchButton());
    const std::map<std::string, std::shared_ptr<UIView>> views{{"textField", textField()}, {"searchButton", searchButton()}};
    // The button is fixed at 60 and the field takes the rest: in a row 320 wide the field gets 320
    // - 10 - 10 - 60 - 10 = 230. Both keep 7 above and below, so a row 44 high makes them 30 high.
    for (const char* format : {"|-10-[textField]-10-[searchButton(60)]-10-|", "V:|-7-[textField]-7-|",
                               "V:|-7-[searchButton]-7-|"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    return cell_;
}

void MISSearchPubAccountViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    // A number pad has no return key, so dragging the list is the way to put the keyboard away
    // without searching.
    textField()->resignFirstResponder();
}
