/*
 * Builds the detail table of the open conversation and carries out what its rows ask for. `create`
 * takes the conversation from the chat data handler and registers two observers, and each
 * appearance rebuilds `sections`, which the table callbacks then read through `rowAt`. A row's
 * `contentType` decides its height, its cell and what a tap does. Clearing and deleting go through
 * an action sheet, whose tag tells `didDismissWithButtonIndex` which one was confirmed. A save
 * stays open across calls: `saveToContacts` starts it, and either `groupCreated` or the failure
 * callback ends it.
 */
#include "Messaging/Chat/MISChatDetailViewController.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Contacts/MISContactGridsViewController.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactUser.h"
#include "Messaging/Chat/MISChatDetailLayout.h"
#include "Messaging/Chat/MISModifyTopicTitleViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISHUD.h"
#include "Shell/Settings/MISSettingTitleContentSelectCell.h"
#include "Shell/Settings/MISSettingTitleSelectCell.h"
#include "Shell/Settings/MISSettingTitleSwitchCell.h"
#include "Shell/XButton.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// The cell identifiers by row kind; the first two are also the cells' reuse identifiers.
constexpr const char* kChatDetailGridCellId = "ChatDetailCellId1";
constexpr const char* kChatDetailContentCellId = "ChatDetailCellId2";
constexpr const char* kChatDetailSwitchCellId = "ChatDetailCellId3";
constexpr const char* kChatDetailTitleCellId = "ChatDetailCellId4";
constexpr double kChatDetailRowHeight = 44;
constexpr double kChatDetailFooterHeight = 60;

// The identifier does more than name a cell: `buildTableViewCell` picks the cell class by it. The
// name, save and clear rows fall to the default, the cell with a title and a content label.
const char* chatDetailCellIdForKind(int64_t kind) {
    switch (kind) {
    case MISChatDetailViewController::kChatDetailRowAllMembers: return kChatDetailTitleCellId;
    case MISChatDetailViewController::kChatDetailRowGrid: return kChatDetailGridCellId;
    case MISChatDetailViewController::kChatDetailRowPin: return kChatDetailSwitchCellId;
    default: return kChatDetailContentCellId;
    }
}
} // namespace

std::shared_ptr<MISChatDetailViewController> MISChatDetailViewController::create() {
    auto page = platform::ui::create<MISChatDetailViewController>();
    auto chat = MISMessageDataHandler::handler();
    page->topic = chat->topic;
    // Decided once, here. Titles, sections and sheet texts all branch on this flag, and with no
    // open conversation it is false, so the page takes the "通知" wording.
    page->isPersonalType = page->topic && page->topic->mReceiverType == MISTopicReceiverType::Contact;
    page->setTitle(page->isPersonalType ? "聊天详情" : "通知详情");
    std::weak_ptr<MISChatDetailViewController> weak = page;
    // The handler holds this callback, so it captures the page weakly; a strong capture would keep
    // the page alive for as long as the handler holds the callback. The page's address is the key
    // the destructor removes it by.
    chat->topic.addObserver(page.get(), [weak](const std::shared_ptr<MISTopic>&, const std::shared_ptr<MISTopic>& now) {
        if (auto self = weak.lock()) self->topicDidChange(now);
    });
    page->observed_ = chat;
    platform::NotificationCenter::defaultCenter().addObserver(
        page.get(), MISNotifyQuickGroupCreate, weakAction(page, &MISChatDetailViewController::groupCreated));
    return page;
}

MISChatDetailViewController::~MISChatDetailViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The handler is held weakly, so it may be gone before the page. The observer is removed from
    // the very handler it was added to, not from whatever `handler()` would return now.
    if (auto chat = observed_.lock()) chat->topic.removeObserver(this);
}

void MISChatDetailViewController::topicDidChange(const std::shared_ptr<MISTopic>& newTopic) {
    // The handler lets go of a conversation that is gone (none, or the next one opened):
    // the page keeps showing its own until it leaves. Only the conversation under this
    // page's id, as the saved group is, takes its place.
    if (!newTopic || !topic || newTopic->mTopicId != topic->mTopicId) return;
    topic = newTopic;
    // Before the view is loaded there is nothing to refresh, because `viewWillAppear` builds the
    // sections and reloads anyway.
    if (isViewLoaded()) table()->reloadData();
}

void MISChatDetailViewController::viewWillAppear(bool animated) {
    MISTableViewController::viewWillAppear(animated);
    buildSections();
}

// A one-contact chat gets three sections of one row each. Other kinds get four: the name, the
// members, save with pin, and clear. With 12 members the second section holds "查看全部成员(12人)" and
// then the grid; with 8 it holds the grid alone, since the extra row needs more than
// `kMaxGridMembers`.
void MISChatDetailViewController::buildSections() {
    std::vector<Section> built;
    if (isPersonalType) {
        built.push_back({{{"", "", kChatDetailRowGrid}}});
        built.push_back({{{"置顶聊天", "", kChatDetailRowPin}}});
        built.push_back({{{"清空聊天记录", "", kChatDetailRowClear}}});
    } else {
        const std::string name = topic ? topic->mTopicTilte : "";
        const size_t members = topic ? topic->getContactIds().size() : 0;
        built.push_back({{{"通知名称", name, kChatDetailRowName}}});
        Section grid;
        if (members > kMaxGridMembers)
            grid.items.push_back({"查看全部成员(" + std::to_string(members) + "人)", "", kChatDetailRowAllMembers});
        grid.items.push_back({"", "", kChatDetailRowGrid});
        built.push_back(std::move(grid));
        built.push_back({{{"保存到通讯录", name, kChatDetailRowSaveToContacts}, {"置顶通知", "", kChatDetailRowPin}}});
        built.push_back({{{"清空通知记录", "", kChatDetailRowClear}}});
    }
    // The new list is finished before it replaces the old one, and the reload comes last, so the
    // table's counts and rows are taken from the same list. Row pointers obtained from `rowAt`
    // earlier are invalid after this line.
    sections = std::move(built);
    table()->reloadData();
}

// Both the grid cell and its height ask here, so they agree on the number of avatars. Eleven ids
// are cut to the first eight, three stay three, and no conversation gives an empty list.
std::vector<int64_t> MISChatDetailViewController::gridMemberIds() const {
    std::vector<int64_t> ids = topic ? topic->getContactIds() : std::vector<int64_t>{};
    if (ids.size() > kMaxGridMembers) ids.resize(kMaxGridMembers);
    return ids;
}

std::shared_ptr<UITableViewCell> MISChatDetailViewController::layoutCellWithReuseIdentifier(
    const std::string& reuseIdentifier) {
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, reuseIdentifier);
    // The row itself shows no selection, since taps in the grid belong to the buttons over the
    // avatars.
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    MISChatDetailLayout::addMemberGrid(*cell->contentView(), gridMemberIds(),
                                       weakAction(this, &MISChatDetailViewController::avatarButtonClicked));
    return cell;
}

double MISChatDetailViewController::heightForLayoutCell() const {
    return MISChatDetailLayout::memberGridHeight(gridMemberIds().size());
}

std::shared_ptr<UIView> MISChatDetailViewController::footerView() {
    // The view can be kept because what it depends on, `isPersonalType`, is set in `create` and
    // not changed afterwards in this class.
    if (footerView_) return footerView_;
    const double W = UIScreen::mainScreen()->bounds().size.width;
    footerView_ = UIView::initWithFrame(CGRect{{0, 0}, {W, kChatDetailFooterHeight}});
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    // The button is centred in the 60-point footer: 11 above, 38 for the button and 11 below, with
    // 10 on either side.
    button->setFrame(CGRect{{10, 11}, {W - 20, 38}});
    button->setBackgroundImage(Utils::buttonRedColorImage(), UIControlStateNormal);
    button->setTitle(isPersonalType ? "删除聊天" : "删除通知", UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->addTarget(weakAction(this, &MISChatDetailViewController::goDeleteChat), UIControlEventTouchUpInside);
    footerView_->addSubview(button);
    return footerView_;
}

void MISChatDetailViewController::toggleSwitch() {
    if (!topic) return;
    auto chat = MISMessageDataHandler::handler();
    // The conversation's own `isTop` decides the direction, not the position of the switch that
    // was tapped.
    if (topic->isTop) {
        chat->removeTopTopic(topic);
        return;
    }
    if (!chat->setTopicTop(topic)) {
        Utils::showDeafultWithMessage(isPersonalType ? "最多能置顶三条会话" : "最多能置顶三条通知");
        // When the pin is refused the switch has already moved. Reloading builds its cell again
        // from `topic->isTop`, which undoes the position the tap left.
        table()->reloadData();
    }
}

void MISChatDetailViewController::goModifyTopicTitlePage() {
    if (!topic) return;
    if (topic->mReceiverType == MISTopicReceiverType::Class) {
        Utils::showAlert("您不能修改预设班级的名称");
        return;
    }
    push(MISModifyTopicTitleViewController::initWithTopic(topic));
}

void MISChatDetailViewController::showSheet(const std::string& title, int64_t tag) {
    auto sheet = Utils::sheetWithTitle(title, sharedAs<UIActionSheetDelegate>(this), std::string("取消"),
                                       std::string("确定"));
    // The tag has to be on the sheet before an answer arrives, because it is what
    // `didDismissWithButtonIndex` tells the two questions apart by.
    sheet->setTag(tag);
    sheet->showInView(view());
}

void MISChatDetailViewController::goDeleteChat() {
    showSheet(isPersonalType ? "确定要删除聊天吗？" : "确定要删除通知吗？", kDeleteSheetTag);
}

void MISChatDetailViewController::goClearChat() {
    showSheet(isPersonalType ? "确定要清空聊天记录吗？" : "确定要清空通知记录吗？", kClearSheetTag);
}

void MISChatDetailViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    // Index 0 is the button that carries the action out; another index leaves the conversation
    // alone.
    if (buttonIndex != 0 || !topic) return;
    auto chat = MISMessageDataHandler::handler();
    if (sheet.tag() == kClearSheetTag) {
        chat->clearTopicMsg(topic, true);
    } else if (sheet.tag() == kDeleteSheetTag) {
        chat->deleteTopic(topic);
        // Clearing stays on the page, while deleting goes back to the root, as the conversation
        // this page shows is no longer there. If the handler lets go of its open conversation
        // meanwhile, `topicDidChange` ignores that and `topic` stays set until the page leaves.
        if (auto stack = navigationController()) stack->popToRootViewControllerAnimated(true);
    }
}

void MISChatDetailViewController::saveToContacts() {
    // One save at a time: the overlay shows it is out.
    if (isSaving()) return;
    // Only the several-contact kind can be saved. Other kinds, and a missing conversation, get the
    // message that it is in the contacts already.
    if (!topic || topic->mReceiverType != MISTopicReceiverType::Contacts) {
        Utils::showDeafultWithMessage("通讯录中已存在此通知");
        return;
    }
    // The group and the request hold the members the contacts know: one the contacts
    // have lost has no relation to send and no contact to add to the group.
    auto contacts = MISContactDataHandler::handler();
    // `knownIds` and `group->users` are filled in step, so they keep the same members in the same
    // order. For ids 5, 7 and 9 with 7 unknown, the request is made for 5 and 9 and the group
    // holds those two contacts.
    std::vector<int64_t> knownIds;
    auto group = MISContactGroupCustom::create();
    for (int64_t id : topic->getContactIds()) {
        auto contact = contacts->getContact(id);
        if (!contact) continue;
        knownIds.push_back(id);
        group->users.push_back(contact);
    }
    // Leaving here comes before any state changes: no overlay is up, and `currentContact` and
    // `savingGroup_` are untouched.
    if (knownIds.empty()) return;
    group->groupName = topic->mTopicTilte;
    contacts->currentContact = group;
    // The group and the overlay are in place before the request goes out. Should the failure
    // callback run during the call itself, it finds both to clear; set afterwards, they would
    // outlive the failed save.
    savingGroup_ = group;
    MISHUD::showWait(*this);
    std::weak_ptr<MISChatDetailViewController> weak = sharedAs<MISChatDetailViewController>(this);
    MISMessageHandler::handler()->quickCreateGroup(topic->mTopicTilte, contacts->getRelaIdsWithContactIds(knownIds),
                                                   topic, group, saveWait_, [weak] {
                                                       auto self = weak.lock();
                                                       // The page may have been closed while the save was
                                                       // out; then there is no overlay to change and nobody
                                                       // to tell.
                                                       if (!self) return;
                                                       self->savingGroup_.reset();
                                                       MISHUD::showErrorMessage(*self, kSaveLostText);
                                                   });
}

void MISChatDetailViewController::groupCreated(const platform::Notification& notification) {
    // The session said "对话已保存至通讯录"; the conversation became the group's through
    // the chat data handler.
    const auto* group = std::any_cast<std::shared_ptr<MISContactGroup>>(&notification.object);
    // The comparison is by object, not by name or id, so another group's confirmation is ignored.
    // The null check matters because `savingGroup_` is null when no save is out, and a null group
    // would otherwise match it. The cast needs the object stored as exactly
    // `shared_ptr<MISContactGroup>`.
    if (!group || !*group || *group != savingGroup_) return;
    savingGroup_.reset();
    saveWait_.end();
    MISHUD::hideWait(*this);
}

void MISChatDetailViewController::avatarButtonClicked(UIControl& sender) {
    auto* button = dynamic_cast<XButton*>(&sender);
    if (!button) return;
    // The contact travels in the button's `obj`. A button without one, or with a null one, opens
    // nothing.
    const auto* contact = std::any_cast<std::shared_ptr<MISContactUser>>(&button->obj);
    if (!contact || !*contact) return;
    push(MISContactDetailViewController::initWithContactUser(*contact));
}

void MISChatDetailViewController::push(const std::shared_ptr<UIViewController>& page) {
    // Set before the push, since the navigation controller reads the flag when it pushes the page.
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

// ---- Table ----

const MISChatDetailViewController::Row* MISChatDetailViewController::rowAt(const NSIndexPath& ip) const {
    // Checks both indexes, so callers may pass a path from an older state of the table and get
    // null. The pointer leads into `sections` and holds only until `buildSections` replaces that
    // list.
    if (ip.section < 0 || ip.row < 0 || static_cast<size_t>(ip.section) >= sections.size()) return nullptr;
    const auto& items = sections[static_cast<size_t>(ip.section)].items;
    return static_cast<size_t>(ip.row) < items.size() ? &items[static_cast<size_t>(ip.row)] : nullptr;
}

std::optional<int64_t> MISChatDetailViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int64_t>(sections.size());
}

int64_t MISChatDetailViewController::numberOfRowsInSection(UITableView&, int64_t section) {
    if (section < 0 || static_cast<size_t>(section) >= sections.size()) return 0;
    return static_cast<int64_t>(sections[static_cast<size_t>(section)].items.size());
}

std::optional<double> MISChatDetailViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    const Row* row = rowAt(ip);
    // The grid is the one row with a height of its own; the others, and a path that matches no
    // row, take 44.
    if (row && row->contentType == kChatDetailRowGrid) return heightForLayoutCell();
    return kChatDetailRowHeight;
}

std::shared_ptr<UITableViewCell> MISChatDetailViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                   const NSIndexPath& ip) {
    const Row* row = rowAt(ip);
    // The table must be given a cell even for a path that matches no row, so it gets a blank one.
    if (!row) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    return buildTableViewCell(tableView, chatDetailCellIdForKind(row->contentType), *row);
}

std::shared_ptr<UITableViewCell> MISChatDetailViewController::buildTableViewCell(UITableView& tableView,
                                                                                const std::string& cellId,
                                                                                const Row& row) {
    if (cellId == kChatDetailGridCellId) {
        if (auto reused = tableView.dequeueReusableCellWithIdentifier(cellId)) return reused;
        return layoutCellWithReuseIdentifier(cellId);
    }
    if (cellId == kChatDetailSwitchCellId) {
        // Made new on every call rather than dequeued, so `toggleSwitch` is attached once to each
        // switch, and the pin state is read from the conversation at that moment.
        auto cell = MISSettingTitleSwitchCell::initWithStyle(UITableViewCellStyle::Default, "");
        cell->titleLabel()->setText(Utils::shownText(row.title, Utils::kShownLineLength));
        cell->aSwitch()->setOn(topic && topic->isTop);
        cell->aSwitch()->addTarget(weakAction(this, &MISChatDetailViewController::toggleSwitch),
                                   UIControlEventValueChanged);
        return cell;
    }
    if (cellId == kChatDetailTitleCellId) {
        auto cell = MISSettingTitleSelectCell::initWithStyle(UITableViewCellStyle::Default, "");
        cell->titleLabel()->setText(Utils::shownText(row.title, Utils::kShownLineLength));
        return cell;
    }
    auto cell = MISSettingTitleContentSelectCell::initWithStyle(UITableViewCellStyle::Default, cellId);
    cell->titleLabel()->setText(Utils::shownText(row.title, Utils::kShownLineLength));
    cell->contentLabel()->setText(Utils::shownText(row.content, Utils::kShownLineLength));
    return cell;
}

void MISChatDetailViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    const Row* row = rowAt(ip);
    if (!row) return;
    switch (row->contentType) {
    case kChatDetailRowName: goModifyTopicTitlePage(); break;
    // This row exists only when the conversation has more than eight members, and `topicDidChange`
    // does not replace `topic` with null, so there is a conversation to hand over.
    case kChatDetailRowAllMembers: push(MISContactGridsViewController::initWithTopic(topic)); break;
    case kChatDetailRowSaveToContacts: saveToContacts(); break;
    case kChatDetailRowClear: goClearChat(); break;
    // The grid and pin rows do nothing here; they work through their avatar buttons and their
    // switch.
    default: break;
    }
}
