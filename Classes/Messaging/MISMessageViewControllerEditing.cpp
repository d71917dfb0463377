// The message tab's editing and search: the long-press sheet (delete, pin, unpin), the
// swipe and batch deletions with their confirmation, and the search over the
// conversations' titles and loaded messages.
#include "Messaging/MISMessageViewController.h"

#include "Campus/MISSafeServiceFlow.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"

#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>

using namespace platform::ui;

namespace {
constexpr const char* kEditingDeleteMessage = "删除选中对话，并清空对话中的所有消息，确定删除？";

// The text a message is searched by: a text's own, a word for a picture, a voice and a
// flower, nothing for any other kind.
std::string editingSearchText(const MISMessage& message) {
    // A picture, voice or flower message is found by its fixed word and never by its own content,
    // so the key "图" hits every loaded picture. The empty text of the default case matches
    // nothing, because searchTopicsWithKey never looks for an empty key.
    switch (static_cast<int64_t>(message.mType)) {
    case 1: return message.mContent;
    case 2: return "图片";
    case 4: return "录音";
    case 8: return "小红花";
    default: return "";
    }
}

// The conversation the chat data handler holds now for one chosen before: the same
// object, else the one with its stored id; none when it has gone.
std::shared_ptr<MISTopic> editingHeldTopic(const MISMessageDataHandler& chat, const std::shared_ptr<MISTopic>& chosen) {
    // Lookup goes by object first and by id second, so a choice survives a reload that replaced
    // the topic objects but kept their ids.
    if (!chosen) return nullptr;
    const auto& held = chat.topics();
    if (std::find(held.begin(), held.end(), chosen) != held.end()) return chosen;
    // Ids below 1 are not compared; otherwise two different conversations that both carry 0 would
    // pass for the same one.
    if (chosen->mTopicId < 1) return nullptr;
    for (const auto& t : held)
        if (t && t->mTopicId == chosen->mTopicId) return t;
    return nullptr;
}
} // namespace

// ---- Long press --------------------------------------------------------------------------------------

void MISMessageViewController::longPressCellWith(const std::shared_ptr<MISTopic>& pressed) {
    if (!pressed) return;
    // Kept in the member because the answer comes later, in the sheet's dismissal and then perhaps
    // in the confirming alert, and neither of them carries the conversation.
    topic = pressed;
    auto sheet = Utils::sheetWithTitle("", sharedAs<UIActionSheetDelegate>(this), std::string("取消"),
                                       std::string("删除"), {pressed->isTop ? "取消置顶" : "置顶"});
    sheet->setTag(kTagTopicSheet);
    if (auto window = UIApplication::sharedApplication()->keyWindow()) sheet->showInView(window);
}

// Both action sheets of this controller report here, and only the tag tells them apart. In the
// topic sheet index 0 is delete and index 1 is pin or unpin, so the order of the titles in
// longPressCellWith must stay in step with these numbers.
void MISMessageViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    if (sheet.tag() == kTagSchoolSheet) {
        if (auto ecCode = MISSafeServiceFlow::chosenEcCode(sheet, buttonIndex)) {
            setUserInfoWithEcCode(*ecCode);
            goLocationPage();
        }
        return;
    }
    if (sheet.tag() != kTagTopicSheet || buttonIndex == sheet.cancelButtonIndex()) return;
    if (buttonIndex == 0) {
        // Nothing is deleted yet: a second question follows, and topic stays set for its answer.
        showOtherDeleteAlert();
        return;
    }
    if (buttonIndex != 1 || !topic) return;
    auto chat = MISMessageDataHandler::handler();
    // The pin state is read again here, so the action follows the state at dismissal and not the
    // caption chosen when the sheet opened.
    if (topic->isTop) {
        chat->removeTopTopic(topic);
    } else if (!chat->setTopicTop(topic)) {
        Utils::showDeafultWithMessage("最多只能置顶三个会话");
    }
}

// ---- Deleting ------------------------------------------------------------------------------------

void MISMessageViewController::showDeleteAlert() {
    auto alert = Utils::alertWithTitle("提示", kEditingDeleteMessage, sharedAs<UIAlertViewDelegate>(this),
                                       std::string("取消"), {"确定"});
    // The two delete alerts show the same text and buttons. This tag alone sends the answer to the
    // chosen rows; the other alert's tag sends it to the long-pressed conversation.
    alert->setTag(kTagDeleteChosen);
    alert->show();
}

void MISMessageViewController::showOtherDeleteAlert() {
    auto alert = Utils::alertWithTitle("提示", kEditingDeleteMessage, sharedAs<UIAlertViewDelegate>(this),
                                       std::string("取消"), {"确定"});
    alert->setTag(kTagDeleteLongPressed);
    alert->show();
}

void MISMessageViewController::didDismissWithButtonIndex(UIAlertView& alert, int64_t buttonIndex) {
    if (alert.tag() == kTagDeleteChosen) {
        if (buttonIndex == 1) {
            // doDeleteTopic empties both selection lists itself, so this branch only has to leave
            // editing mode, refresh the page and put the normal bar buttons back.
            doDeleteTopic();
            table()->setEditing(false, true);
            updateUI();
            restoreBarItems();
        } else if (buttonIndex == 0) {
            // Declining ends the whole batch mode and drops every choice, not just the alert. It
            // also clears the single row that a swipe put into the lists through
            // commitEditingStyle.
            goCancellDelete();
        }
        return;
    }
    if (alert.tag() == kTagDeleteLongPressed && buttonIndex == 1) {
        MISMessageDataHandler::handler()->deleteTopic(topic);
        topic = nullptr;
    }
}

void MISMessageViewController::clickBatchDeleteTopic() {
    auto list = table();
    // A second call during editing would replace the delete button with a new, disabled one even
    // though rows are already chosen.
    if (list->isEditing()) return;
    list->setEditing(true, true);
    deleteItem_ = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonDelete",
                                                 "NavigationAndTabBar.bundle/NavigationButtonDelete",
                                                 weakAction(this, &MISMessageViewController::showDeleteAlert));
    deleteItem_->setAccessibilityLabel("删除");
    // Nothing is chosen yet; updateDeleteItem enables the button with the first chosen row and
    // disables it when the last one goes.
    deleteItem_->setEnabled(false);
    navigationItem()->setRightBarButtonItem(deleteItem_);
    auto cancel = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonCancel",
                                                 "NavigationAndTabBar.bundle/NavigationButtonCancelHL",
                                                 weakAction(this, &MISMessageViewController::goCancellDelete));
    cancel->setAccessibilityLabel("取消");
    navigationItem()->setLeftBarButtonItem(cancel);
}

void MISMessageViewController::restoreBarItems() {
    // With the pointer empty, updateDeleteItem does nothing outside batch mode, which lets a swipe
    // use chooseRow without a delete button in the bar.
    deleteItem_ = nullptr;
    navigationItem()->setLeftBarButtonItem(leftBarButtonItem());
    navigationItem()->setRightBarButtonItem(rightBarButtonItem());
}

void MISMessageViewController::goCancellDelete() {
    table()->setEditing(false, true);
    restoreBarItems();
    selectedIndexPath_.clear();
    chosenTopics_.clear();
}

void MISMessageViewController::doDeleteTopic() {
    // The conversations chosen, not the rows they had: a rebuild in between may have
    // moved other conversations into those rows.
    auto chat = MISMessageDataHandler::handler();
    std::vector<std::shared_ptr<MISTopic>> doomed;
    // Choices that no longer exist are skipped, and two that resolve to one held conversation
    // count once. That happens when refreshChosenRows found the same conversation in two sections
    // and kept both rows.
    for (const auto& chosen : chosenTopics_)
        if (auto held = editingHeldTopic(*chat, chosen);
            held && std::find(doomed.begin(), doomed.end(), held) == doomed.end())
            doomed.push_back(held);
    chat->deleteTopics(doomed);
    selectedIndexPath_.clear();
    chosenTopics_.clear();
}

void MISMessageViewController::chooseRow(const NSIndexPath& ip) {
    auto chosen = topicAt(ip);
    if (!chosen) return;
    // The two lists run in parallel: entry n of selectedIndexPath_ is the row of entry n of
    // chosenTopics_. Whoever adds to or removes from one must do the same to the other.
    selectedIndexPath_.push_back(ip);
    chosenTopics_.push_back(chosen);
    updateDeleteItem();
}

void MISMessageViewController::unchooseRow(const NSIndexPath& ip) {
    auto it = std::find(selectedIndexPath_.begin(), selectedIndexPath_.end(), ip);
    if (it != selectedIndexPath_.end()) {
        // The row's offset gives the matching conversation: with rows (0,2), (0,5) and (1,0)
        // chosen, letting go of (0,5) erases entry 1 of both lists. The conversation goes first
        // because erasing the row invalidates the iterator the offset is taken from.
        chosenTopics_.erase(chosenTopics_.begin() + (it - selectedIndexPath_.begin()));
        selectedIndexPath_.erase(it);
    }
    updateDeleteItem();
}

void MISMessageViewController::updateDeleteItem() {
    if (deleteItem_) deleteItem_->setEnabled(!selectedIndexPath_.empty());
}

// Finds the chosen conversations again in the present sections and rebuilds both lists from what
// it finds. One that moved from section 0, row 2 to section 1, row 0 gets its new path; one that
// is gone, or is shown in no row, drops out of the choice.
void MISMessageViewController::refreshChosenRows() {
    if (chosenTopics_.empty()) return;
    auto chat = MISMessageDataHandler::handler();
    std::vector<NSIndexPath> rows;
    std::vector<std::shared_ptr<MISTopic>> kept;
    for (const auto& chosen : chosenTopics_) {
        auto held = editingHeldTopic(*chat, chosen);
        if (!held) continue;
        for (size_t s = 0; s < sections_.size(); ++s) {
            const auto& topics = sections_[s].topics;
            for (size_t r = 0; r < topics.size(); ++r) {
                // A row may hold something other than a conversation; get_if then gives null and
                // the row is passed over.
                const auto* t = std::get_if<std::shared_ptr<MISTopic>>(&topics[r]);
                if (t && *t == held) {
                    rows.push_back(NSIndexPath{static_cast<int64_t>(s), static_cast<int64_t>(r)});
                    kept.push_back(held);
                }
            }
        }
    }
    selectedIndexPath_ = rows;
    chosenTopics_ = kept;
    auto list = table();
    // Selects the rows in the table again, since the new paths alone would not show as chosen.
    // Outside editing mode there are no marks to restore.
    if (list->isEditing())
        for (const auto& ip : selectedIndexPath_) list->selectRowAtIndexPath(ip, false, UITableViewScrollPosition::None);
    updateDeleteItem();
}

// ---- Table editing ----------------------------------------------------------------------------------

std::optional<bool> MISMessageViewController::canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    if (isSearchTable(tableView)) return false;
    // Only rows that stand for a conversation can be edited.
    return topicAt(ip) != nullptr;
}

std::optional<UITableViewCellEditingStyle> MISMessageViewController::editingStyleForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath&) {
    if (isSearchTable(tableView)) return UITableViewCellEditingStyle::None;
    // Delete and Insert combined is the UIKit value for the round selection marks of a batch edit;
    // Delete alone, below, gives the swipe button.
    if (tableView.isEditing()) return UITableViewCellEditingStyle::Delete | UITableViewCellEditingStyle::Insert;
    return UITableViewCellEditingStyle::Delete;
}

void MISMessageViewController::commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                                   const NSIndexPath& ip) {
    if (isSearchTable(tableView) || style != UITableViewCellEditingStyle::Delete) return;
    // A swipe borrows the batch path: its row enters the same lists, and the same alert and
    // doDeleteTopic finish the work.
    chooseRow(ip);
    showDeleteAlert();
}

void MISMessageViewController::didDeselectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    if (isSearchTable(tableView) || !tableView.isEditing()) return;
    unchooseRow(ip);
}

// ---- Search -----------------------------------------------------------------------------------------

void MISMessageViewController::textDidChange(UISearchBar&, const std::string& searchText) {
    searchTopicsWithKey(searchText);
}

void MISMessageViewController::searchTopicsWithKey(const std::string& key) {
    searchTopicsArray_.clear();
    if (!key.empty()) {
        for (const auto& t : MISMessageDataHandler::handler()->topics()) {
            if (!t) continue;
            // A plain byte search, so case matters. The title is tried first, and the messages are
            // read only until one matches, which puts a conversation into the results once at
            // most.
            bool found = t->mTopicTilte.find(key) != std::string::npos;
            for (size_t i = 0; !found && i < t->mMsgs.size(); ++i)
                found = t->mMsgs[i] && editingSearchText(*t->mMsgs[i]).find(key) != std::string::npos;
            if (found) searchTopicsArray_.push_back(t);
        }
    }
    // Runs for an empty key too, so clearing the field also empties the visible results.
    searchController()->searchResultsTableView()->reloadData();
}

void MISMessageViewController::searchDisplayControllerDidEndSearch(UISearchDisplayController&) {
    auto bar = searchBar();
    // Puts the bar back to its fixed height and keeps its present origin and width.
    bar->setFrame(CGRect{bar->frame().origin, {bar->frame().width(), kSearchBarHeight}});
}
