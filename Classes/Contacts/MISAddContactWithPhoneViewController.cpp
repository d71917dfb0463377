/*
 * Checks a typed number, sends it as a search and opens a page for the user found. goSearch starts
 * the wait, which ends in one of two ways: a notification that reaches handlerMessage, or the
 * callback given with the request when no answer came. Both take the overlay off the page's view.
 * handlerMessage unwraps the packet and handleSearchReply decides between an alert, a profile and
 * the found-user page. The searchWait_ member ties a reply to this page's own request.
 */
#include "Contacts/MISAddContactWithPhoneViewController.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Contacts/MISContactSearchedViewController.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Protocol/Contacts/MISContactSearchProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISMessagePacket.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
// Gaps around and between the field and the button in the one row.
constexpr double kAddContactMargin = 10;
constexpr double kAddContactVerticalMargin = 7;
// Also the base of the field's and button's height: 44 - 2 * 7 = 30 points.
constexpr double kAddContactRowHeight = 44;
} // namespace

std::shared_ptr<MISAddContactWithPhoneViewController> MISAddContactWithPhoneViewController::create() {
    auto page = platform::ui::create<MISAddContactWithPhoneViewController>();
    page->setTitle("查找号码");
    // The raw page pointer is the observer's key; the destructor removes the registration with the
    // same pointer.
    platform::NotificationCenter::defaultCenter().addObserver(
        page.get(), MISNotifySearchContactResult, weakAction(page, &MISAddContactWithPhoneViewController::handlerMessage));
    return page;
}

MISAddContactWithPhoneViewController::~MISAddContactWithPhoneViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISAddContactWithPhoneViewController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    // Runs again when a pushed page is popped, so the keyboard comes back with the search page.
    textField()->becomeFirstResponder();
}

void MISAddContactWithPhoneViewController::goBack() {
    Utils::hideWait();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The row, viewDidAppear, goSearch and the drag handler all come through here, so whichever runs
// first makes the field. Its frame is set only when the row is built.
std::shared_ptr<UITextField> MISAddContactWithPhoneViewController::textField() {
    if (!textField_) {
        textField_ = UITextField::create();
        textField_->setPlaceholder("请输入手机号或栖枫园号");
        textField_->setFont(UIFont::systemFontOfSize(14));
        textField_->setTextAlignment(NSTextAlignment::Left);
        textField_->setClearButtonMode(UITextFieldViewMode::WhileEditing);
        textField_->setKeyboardType(UIKeyboardType::NumberPad);
        textField_->setReturnKeyType(UIReturnKeyType::Default);
        textField_->setBackgroundColor(UIColor::clearColor());
    }
    return textField_;
}

std::shared_ptr<UIButton> MISAddContactWithPhoneViewController::searchButton() {
    if (!searchButton_) {
        searchButton_ = UIButton::buttonWithType(UIButtonType::Custom);
        searchButton_->setTitle("查找", UIControlStateNormal);
        searchButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        searchButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
        searchButton_->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
        searchButton_->addTarget(weakAction(this, &MISAddContactWithPhoneViewController::goSearch),
                                 UIControlEventTouchUpInside);
    }
    return searchButton_;
}

void MISAddContactWithPhoneViewController::goSearch() {
    // Both checks return before the keyboard or the overlay is touched, so a refused text leaves
    // the user still editing. The empty case comes first to get its own alert; \"12a\" passes it
    // and is stopped by the number check.
    const std::string text = textField()->text();
    if (text.empty()) {
        Utils::showAlert("输入内容不能为空");
        return;
    }
    if (!Utils::validateNumber(text)) {
        Utils::showAlert("请输入正确手机号或栖枫园号");
        return;
    }
    view()->endEditing(true);
    Utils::showWaitInView(view());
    // The callback may run after the page has been popped. Holding it weakly keeps the request
    // from prolonging the page's life, and a page already gone is then simply skipped.
    std::weak_ptr<MISAddContactWithPhoneViewController> weak =
        std::static_pointer_cast<MISAddContactWithPhoneViewController>(shared_from_this());
    // The callback covers only the search that got no answer; a reply, even a refusal, arrives
    // through handlerMessage. Each path has to remove the overlay itself.
    MISMessageHandler::handler()->searchContactWithSearchText(text, searchWait_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        Utils::hideWaitInView(self->view());
        Utils::showFailedWithMessage(kSearchLostText);
    });
}

void MISAddContactWithPhoneViewController::handlerMessage(const platform::Notification& notification) {
    // Only the answer to this page's own search is its.
    if (!MISMessageHandler::handler()->isAnswerTo(searchWait_)) return;
    // The pointer form of any_cast gives null for another type instead of throwing. The check
    // below therefore covers both a foreign object and an empty packet pointer.
    const auto* packet = std::any_cast<std::shared_ptr<MISMessagePacket>>(&notification.object);
    // Ends the wait and clears the overlay before the packet is looked at, so a notification
    // without a usable packet cannot leave the page covered.
    searchWait_.end();
    Utils::hideWaitInView(view());
    if (!packet || !*packet) return;
    handleSearchReply(**packet);
}

void MISAddContactWithPhoneViewController::handleSearchReply(MISMessagePacket& packet) {
    // Reading moves through the packet, so the order counts: the result code first, then either
    // the error text or, for code 0, the found user.
    if (MISMessageHandler::readResultCode(packet) != 0) {
        Utils::showAlert(MISMessageHandler::readErrorText(packet));
        return;
    }
    auto found = MISContactSearchProtocol::create();
    // A body cut anywhere would show a half-known user (or add the wrong one): nothing opens.
    if (!found->unpackFrom(packet)) return;
    // Looks the found user up among the contacts held locally. The profile opens with that contact
    // object, not with the one just unpacked, and only if the reply also says that the user
    // exists.
    auto contact = MISContactDataHandler::handler()->getContact(found->guest);
    if (found->bExist && contact) {
        pushPage(MISContactDetailViewController::initWithContactUser(contact), true);
        return;
    }
    // Reached for a user who is not a cached contact and also when bExist is false; the page gets
    // the whole reply and so can tell these cases apart.
    auto page = MISContactSearchedViewController::create();
    page->protocol = found;
    pushPage(page, false);
}

void MISAddContactWithPhoneViewController::pushPage(const std::shared_ptr<UIViewController>& page, bool hideTabBar) {
    // Has to be set before the push, since the navigation controller reads it while pushing.
    if (hideTabBar) page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

std::optional<int64_t> MISAddContactWithPhoneViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISAddContactWithPhoneViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISAddContactWithPhoneViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                           const NSIndexPath&) {
    // The table has this one row, so its cell is kept here and not queued for reuse. A reload gets
    // the same cell back with the typed text, and the frames below keep the table width of the
    // first call.
    if (searchCell_) return searchCell_;
    searchCell_ = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    searchCell_->setSelectionStyle(UITableViewCellSelectionStyle::None);
    searchCell_->setBackgroundColor(UIColor::whiteColor());
    const double width = tableView.bounds().size.width;
    const double height = kAddContactRowHeight - 2 * kAddContactVerticalMargin;
    // Worked from the right edge: a table 320 wide gives buttonX = 320 - 10 - 60 = 250. The field
    // is then 250 - 20 = 230 wide, from 10 to 240, which leaves a gap of 10 before the button.
    const double buttonX = width - kAddContactMargin - kSearchButtonWidth;
    textField()->setFrame(
        CGRect{{kAddContactMargin, kAddContactVerticalMargin}, {buttonX - 2 * kAddContactMargin, height}});
    searchButton()->setFrame(CGRect{{buttonX, kAddContactVerticalMargin}, {kSearchButtonWidth, height}});
    searchCell_->contentView()->addSubview(textField());
    searchCell_->contentView()->addSubview(searchButton());
    return searchCell_;
}

void MISAddContactWithPhoneViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    textField()->resignFirstResponder();
}
