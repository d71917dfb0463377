// The contacts page's deletions and menu: which rows a swipe may delete, the
// confirmation alerts, the request sent for the row confirmed, adding a friend and the
// manual re-synchronisation of the whole contact list.
#include "Contacts/MISContactsViewController.h"

#include "Contacts/MISAddContactWithPhoneViewController.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactNoticeList.h"
#include "Data/Contacts/MISContactPublicList.h"
#include "Data/Contacts/MISContactUser.h"
#include "Messaging/Sessions/MISMessagePopViewController.h"
#include "Protocol/MISMessageHandler.h"

#include "Platform/ui/UIImage.h"
#include "Platform/ui/UINavigationController.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// A friend that is not preset, or a custom group of the teacher's (not one of the two
// entries that only look like groups).
bool contactsEditingDeletable(const std::shared_ptr<MISContactBase>& row) {
    // A contact is decided here and never reaches the group test. A null row fails both casts and
    // comes out as false, so an index path outside the list is simply not deletable.
    if (auto contact = std::dynamic_pointer_cast<MISContactUser>(row)) return !contact->isPreset;
    if (!std::dynamic_pointer_cast<MISContactGroupCustom>(row)) return false;
    return !std::dynamic_pointer_cast<MISContactPublicList>(row) && !std::dynamic_pointer_cast<MISContactNoticeList>(row);
}
} // namespace

// ---- Swipe to delete ------------------------------------------------------------------------------

std::optional<bool> MISContactsViewController::canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // Index paths of the search table count rows of the search results, so looking one up with
    // mainRowAt would pick an unrelated row of the main list.
    if (isSearchTable(tableView)) return false;
    return contactsEditingDeletable(mainRowAt(ip));
}

std::optional<UITableViewCellEditingStyle> MISContactsViewController::editingStyleForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath&) {
    if (isSearchTable(tableView)) return UITableViewCellEditingStyle::None;
    // The combined value is not equal to plain Delete, so commitEditingStyle ignores a commit that
    // carries both bits.
    if (tableView.isEditing()) return UITableViewCellEditingStyle::Delete | UITableViewCellEditingStyle::Insert;
    return UITableViewCellEditingStyle::Delete;
}

void MISContactsViewController::commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                                   const NSIndexPath& ip) {
    if (isSearchTable(tableView) || style != UITableViewCellEditingStyle::Delete) return;
    auto row = mainRowAt(ip);
    // The row is looked up and tested again at commit time, before any state is stored, because
    // mainRowAt can return null.
    if (!contactsEditingDeletable(row)) return;
    if (!MISMessageHandler::handler()->isConnected()) {
        Utils::showFailedWithMessage("没有连接网络");
        return;
    }
    MISContactDataHandler::handler()->currentContact = row;
    curIndexPath_ = ip;
    // Shared ownership keeps the row alive if a rebuild drops it from sections_ while the alert is
    // up. It is released by deleteCell on confirmation or by the cancel branch of
    // didDismissWithButtonIndex.
    confirmingRow_ = row;
    const bool group = std::dynamic_pointer_cast<MISContactGroupCustom>(row) != nullptr;
    auto alert = Utils::alertWithTitle("提示", group ? "您确定要删除此群组吗？" : "您确定要删除此联系人吗？",
                                       sharedAs<UIAlertViewDelegate>(this), std::string("取消"), {"确定"});
    alert->setTag(group ? kTagDeleteGroup : kTagDeleteContact);
    alert->show();
}

void MISContactsViewController::deleteCell(const NSIndexPath& ip) {
    // The list may have been rebuilt since the swipe: the row kept then is the one meant.
    auto row = confirmingRow_ ? confirmingRow_ : mainRowAt(ip);
    // Cleared before sending, so a kept row serves one confirmation only; the local pointer keeps
    // the object alive for deleteRow.
    confirmingRow_ = nullptr;
    deleteRow(row);
}

// Needs no page state and leaves the handler's lists as they are: it only looks up the row and
// sends a request. A null row matches neither cast, so nothing is sent.
void MISContactsViewController::deleteRow(const std::shared_ptr<MISContactBase>& row) {
    auto handler = MISContactDataHandler::handler();
    if (auto group = std::dynamic_pointer_cast<MISContactGroupCustom>(row)) {
        // Matching is by id because the handler may hold a different object for the same group by
        // now. If the swiped row has groupId 7, the entry with 7 is sent, whichever object it is;
        // with no 7 left, the search ends at end() and no request goes out. Null entries are
        // skipped.
        auto held = std::find_if(handler->groups.begin(), handler->groups.end(),
                                 [&](const auto& g) { return g && g->groupId == group->groupId; });
        if (held != handler->groups.end()) MISMessageHandler::handler()->deleteCustomGroup(*held);
    } else if (auto contact = std::dynamic_pointer_cast<MISContactUser>(row)) {
        auto held = std::find_if(handler->contacts.begin(), handler->contacts.end(),
                                 [&](const auto& c) { return c && c->contactRelaID == contact->contactRelaID; });
        if (held != handler->contacts.end()) MISMessageHandler::handler()->deleteContact(*held);
    }
}

// ---- Alerts ---------------------------------------------------------------------------------------

void MISContactsViewController::didDismissWithButtonIndex(UIAlertView& alert, int64_t buttonIndex) {
    switch (alert.tag()) {
    case kTagDeleteContact:
    case kTagDeleteGroup:
        // The index is taken relative to the cancel button: with cancel at 0, confirming gives 1 -
        // 0 = 1 and deletes, while cancelling gives 0 and only drops the kept row.
        if (buttonIndex - alert.cancelButtonIndex() == 1) {
            table()->setEditing(false, true);
            if (curIndexPath_) deleteCell(*curIndexPath_);
        } else {
            confirmingRow_ = nullptr;
        }
        break;
    case kTagSyncContact:
        // This tests the raw index, unlike the deletion alerts, so it depends on the confirm
        // button being number 1.
        if (buttonIndex == 1) syncContact();
        break;
    default: break;
    }
}

// ---- Menu -----------------------------------------------------------------------------------------

const std::shared_ptr<MISMessagePopViewController>& MISContactsViewController::popViewController() {
    if (!popViewController_) {
        popViewController_ = MISMessagePopViewController::initWithShowPositionType(2);
        // The order of these entries must match the row numbers tested in the pop block: 0 adds a
        // friend, 1 refreshes.
        popViewController_->setDataSource(
            {{UIImage::imageNamed("ButtonAddContact"), "添加好友"}, {UIImage::imageNamed("ButtonRefresh"), "刷新"}});
        // The page owns the menu and the menu holds the block, so a strong capture would form a
        // cycle and keep the page from being destroyed.
        std::weak_ptr<MISContactsViewController> weak = sharedAs<MISContactsViewController>(this);
        popViewController_->setPopBlock([weak](int64_t row) {
            auto self = weak.lock();
            if (!self) return;
            if (row == 0) self->clickAddContact();
            else if (row == 1) self->querySyncContact();
        });
    }
    return popViewController_;
}

void MISContactsViewController::clickAddContact() {
    auto page = MISAddContactWithPhoneViewController::create();
    // Must be set before the push, since the navigation controller reads it while pushing.
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

void MISContactsViewController::querySyncContact() {
    auto alert = Utils::alertWithTitle("提示", "将联系人数据同步为最新状态", sharedAs<UIAlertViewDelegate>(this),
                                       std::string("取消"), {"确认"});
    alert->setTag(kTagSyncContact);
    alert->show();
}

void MISContactsViewController::syncContact() {
    // The overlay has to go up before the request: an offline call takes it down at once, and
    // showing it afterwards would leave it on screen.
    Utils::showWait();
    // Offline, the request is not sent and the overlay goes at once: no reply would come.
    MISMessageHandler::handler()->syncAllContacts();
}
