/*
 * Runs a one-field form that sends a folder name to the server and leaves once the answer arrives.
 * Typing passes through limitFavoriteName; the OK item runs clickSave, which trims and checks the
 * text and hands the request to the favourites manager together with addWait_. The add
 * notification is matched against that same wait before the page closes.
 */
#include "Messaging/Favorites/MISAddFavoriteViewController.h"

#include "Core/Utils.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UTF16.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"

#include <algorithm>

using namespace platform::ui;

std::shared_ptr<MISAddFavoriteViewController> MISAddFavoriteViewController::create() {
    auto screen = platform::ui::create<MISAddFavoriteViewController>();
    screen->setTitle("添加分类");
    platform::NotificationCenter::defaultCenter().addObserver(
        screen.get(), MISNotifyFavoriteAdd, weakAction(screen, &MISAddFavoriteViewController::notifyFavoriteAdd));
    return screen;
}

MISAddFavoriteViewController::~MISAddFavoriteViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Reads the member, not textFieldCell(): the getter would build a cell and ask for a shared
    // pointer to an object already being destroyed.
    if (textFieldCell_) textFieldCell_->textField()->setDelegate(nullptr);
}

void MISAddFavoriteViewController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    textFieldCell()->textField()->becomeFirstResponder();
}

std::shared_ptr<UIBarButtonItem> MISAddFavoriteViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonOK",
                                               "NavigationAndTabBar.bundle/NavigationButtonOKHL",
                                               weakAction(this, &MISAddFavoriteViewController::clickSave));
    item->setAccessibilityLabel("保存");
    return item;
}

std::shared_ptr<MISSettingTextFieldCell> MISAddFavoriteViewController::textFieldCell() {
    if (!textFieldCell_) {
        textFieldCell_ = MISSettingTextFieldCell::initWithStyle(UITableViewCellStyle::Default, "");
        textFieldCell_->textField()->setPlaceholder("请输入分类的名字");
        textFieldCell_->textField()->setDelegate(sharedAs<UITextFieldDelegate>(this));
    }
    return textFieldCell_;
}

void MISAddFavoriteViewController::clickSave() {
    auto field = textFieldCell()->textField();
    view()->endEditing(true);
    const auto name = trimmedFavoriteName(field->text());
    if (!name) return;
    // Stored before the remaining checks, so it also holds a name refused as offline or already in
    // use.
    favoriteName = *name;
    if (!MISMessageHandler::handler()->isConnected()) {
        Utils::showFailedWithMessage("没有连接网络");
        return;
    }
    auto manager = MISFavoriteManager::manager();
    if (manager->getFavoriteByName(favoriteName)) {
        Utils::showFailedWithMessage("该分类已存在");
        return;
    }
    // The callback captures nothing, so it can run whether or not this page still exists.
    manager->addFavoriteWithName(favoriteName, addWait_, [] { Utils::showFailedWithMessage(kAddLostText); });
}

void MISAddFavoriteViewController::notifyFavoriteAdd(const platform::Notification&) {
    // The answer to another screen's request leaves this one waiting. This screen's own
    // folder is kept under the name its request asked for.
    if (!MISMessageHandler::handler()->isAnswerTo(addWait_)) return;
    addWait_.end();
    auto nav = navigationController();
    // Pops only while this page is on top; otherwise the pop would take away the page lying over
    // it.
    if (nav && nav->topViewController().get() == this) nav->popViewControllerAnimated(false);
}

std::optional<std::string> MISAddFavoriteViewController::trimmedFavoriteName(const std::string& text) {
    // Tested before trimming so that the two failures get different texts: an empty field stops
    // here, while two spaces pass, trim down to nothing and stop at the second check.
    if (text.empty()) {
        Utils::showFailedWithMessage("请输入新的名字");
        return std::nullopt;
    }
    std::string name = Utils::trim(text);
    if (name.empty()) {
        Utils::showFailedWithMessage("不支持特殊字符");
        return std::nullopt;
    }
    return name;
}

bool MISAddFavoriteViewController::limitFavoriteName(UITextField& textField, NSRange range, const std::string& string,
                                                     size_t maxUnits) {
    // The edit is tried on a copy first. With a limit of 10, 8 units in the field and 5 pasted at
    // the end make 13: the field is set to the first 10 and false is returned, since true would
    // let the field apply the paste again on top.
    const auto changed = UTF16::replace(textField.text(), range, string);
    if (!changed) return false;
    if (Utils::utf16Length(*changed) > maxUnits) {
        std::string flat = *changed;
        // Line breaks go before the cut so that they use up no units: nine letters and two breaks
        // count 11, which is over 10, and leave the nine letters.
        std::erase_if(flat, [](char c) { return c == '\n' || c == '\r'; });
        textField.setText(Utils::utf16Prefix(flat, maxUnits));
        return false;
    }
    return string.find_first_of("\r\n") == std::string::npos;
}

std::optional<bool> MISAddFavoriteViewController::shouldChangeCharactersInRange(UITextField& textField, NSRange range,
                                                                               const std::string& string) {
    return limitFavoriteName(textField, range, string, kMaxNameLength);
}

std::optional<int64_t> MISAddFavoriteViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISAddFavoriteViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISAddFavoriteViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // The same cell is returned for each request, so a reload keeps the typed text.
    return textFieldCell();
}

void MISAddFavoriteViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    view()->endEditing(true);
}
