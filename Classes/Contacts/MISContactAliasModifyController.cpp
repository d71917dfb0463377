/*
 * Runs a one-row page that edits a contact's alias, from the prefilled field to the answered save.
 * The field's cell is built once and kept, so the table's queries and goSave work on the same
 * text. goSave hands saveWait_ to the message handler, and the two notification handlers act only
 * when that handler says the notice answers this wait. Success pops the page; every other outcome
 * leaves it in place.
 */
#include "Contacts/MISContactAliasModifyController.h"

#include "Core/Utils.h"
#include "Shell/MISHUD.h"
#include "Data/Contacts/MISContactUser.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UTF16.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISContactAliasModifyController> MISContactAliasModifyController::initWithCotactUser(
    const std::shared_ptr<MISContactUser>& user) {
    auto page = platform::ui::create<MISContactAliasModifyController>();
    page->user_ = user;
    page->setTitle("修改备注名");
    // Both observers are registered under the page's raw pointer, which is the key the destructor
    // removes them by.
    platform::NotificationCenter::defaultCenter().addObserver(
        page.get(), MISNotifyModifyContactAlias, weakAction(page, &MISContactAliasModifyController::processNotify));
    platform::NotificationCenter::defaultCenter().addObserver(
        page.get(), MISNotifyModifyContactAliasFailed,
        weakAction(page, &MISContactAliasModifyController::processRefusal));
    return page;
}

MISContactAliasModifyController::~MISContactAliasModifyController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Tests the member instead of calling textFieldCell(), which could build a cell here and make
    // the page its delegate while it is being destroyed.
    if (textFieldCell_) textFieldCell_->textField()->setDelegate(nullptr);
}

void MISContactAliasModifyController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    // Goes through textFieldCell(), so the field exists even if the table has not asked for its
    // row yet.
    textFieldCell()->textField()->becomeFirstResponder();
}

std::shared_ptr<UIBarButtonItem> MISContactAliasModifyController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonOK",
                                               "NavigationAndTabBar.bundle/NavigationButtonOKHL",
                                               weakAction(this, &MISContactAliasModifyController::goSave));
    item->setAccessibilityLabel("保存");
    return item;
}

std::shared_ptr<MISSettingTextFieldCell> MISContactAliasModifyController::textFieldCell() {
    // The alias is filled in only when the cell is made; later calls return the cell with whatever
    // the user has typed.
    if (!textFieldCell_) {
        textFieldCell_ = MISSettingTextFieldCell::initWithStyle(UITableViewCellStyle::Default, "");
        auto field = textFieldCell_->textField();
        field->setPlaceholder("请输入备注名");
        field->setText(user_ ? user_->alias : std::string());
        field->setDelegate(sharedAs<UITextFieldDelegate>(this));
    }
    return textFieldCell_;
}

void MISContactAliasModifyController::goSave() {
    auto field = textFieldCell()->textField();
    const std::string alias = field->text();
    if (alias.empty()) {
        Utils::showAlert("请输入备注名");
        return;
    }
    if (!user_) return;
    view()->endEditing(true);
    Utils::showWaitInView(view());
    // The callback holds the page weakly: if the page has gone by the time the request is given
    // up, lock() gives null and nothing is shown.
    std::weak_ptr<MISContactAliasModifyController> weak =
        std::static_pointer_cast<MISContactAliasModifyController>(shared_from_this());
    MISMessageHandler::handler()->modifyContactWithRelaId(user_->contactRelaID, alias, saveWait_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        Utils::hideWaitInView(self->view());
        MISHUD::showErrorMessage(*self, kSaveLostText);
    });
}

void MISContactAliasModifyController::processRefusal() {
    // Refusals of saves made elsewhere arrive here too; without this test one of them would take
    // the overlay away while this page's save is still out.
    if (!MISMessageHandler::handler()->isAnswerTo(saveWait_)) return;
    saveWait_.end();
    Utils::hideWaitInView(view());
}

void MISContactAliasModifyController::processNotify() {
    // Every list hears an alias change; only this page's own answer closes it.
    if (!MISMessageHandler::handler()->isAnswerTo(saveWait_)) return;
    saveWait_.end();
    Utils::hideWaitInView(view());
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::optional<bool> MISContactAliasModifyController::shouldChangeCharactersInRange(UITextField& textField, NSRange range,
                                                                                   const std::string& string) {
    // The edit is tried on a copy, because the delegate is asked before the field changes. With 8
    // units in the field, pasting 3 at the end gives 11, so the field is set to the first 10 and
    // the paste is refused; pasting 2 gives exactly 10 and goes through.
    const auto changed = UTF16::replace(textField.text(), range, string);
    // No result means the edit could not be worked out, so it is refused and the field stays as it
    // is.
    if (!changed) return false;
    if (Utils::utf16Length(*changed) <= kMaxAliasLength) return true;
    // The field takes the cut text in place of the edit, whatever the edit inserts: an
    // edit let through after the cut would add its whole text again. Cut at a whole
    // character: half of a surrogate pair would go out as broken UTF-8.
    textField.setText(Utils::utf16Prefix(*changed, kMaxAliasLength));
    return false;
}

std::optional<int64_t> MISContactAliasModifyController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISContactAliasModifyController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISContactAliasModifyController::cellForRowAtIndexPath(UITableView&,
                                                                                       const NSIndexPath&) {
    return textFieldCell();
}

void MISContactAliasModifyController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    view()->endEditing(true);
}
