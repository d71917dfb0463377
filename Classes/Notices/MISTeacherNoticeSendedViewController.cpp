/*
 * Shows sent notices page by page, from the owner's first list, server replies or the local store.
 * A refresh replaces the list and a load-more appends to it; both then move lastMsgId_, the cursor
 * from which the next page is asked. listVersion_ ties a pending load-more to the list it was
 * asked for, so a late page cannot be appended to a different one. Whether more can be loaded is
 * judged from the size of the last page.
 */
#include "Notices/MISTeacherNoticeSendedViewController.h"

#include "Core/AppDelegate.h"
#include "Core/MISHttpEngine.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Notices/MISNoticeMessageCell.h"
#include "Platform/NotificationCenter.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISHUD.h"
#include "Shell/UIView+AutoLayout.h"
#include "Store/MISSQLiteHandler.h"

#include <map>
#include <string>

using namespace platform::ui;

namespace {

// No value means the body was refused or the application delegate is of another type; an empty
// list is a valid answer. Callers rely on this difference to keep their rows after a refusal.
std::optional<MISTeacherNoticeSendedViewController::TipsMessages> parseSentNotices(const std::string& body) {
    auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate());
    if (!app) return std::nullopt;
    return app->handlerNoticeMessageWithData(body);
}

} // namespace

// Both public factories end here, so their pages behave alike. The list must be stored before
// followLastRow, which reads the cursor from it.
std::shared_ptr<MISTeacherNoticeSendedViewController> MISTeacherNoticeSendedViewController::make(
    const TipsMessages& messages) {
    auto page = platform::ui::create<MISTeacherNoticeSendedViewController>();
    page->setTitle("通知");
    page->sendedNoticeMessages_ = messages;
    page->mode_ = 2;
    page->followLastRow();
    return page;
}

std::shared_ptr<MISTeacherNoticeSendedViewController> MISTeacherNoticeSendedViewController::initWithSendedTipsMessage(
    const TipsMessages& messages) {
    return make(messages);
}

std::shared_ptr<MISTeacherNoticeSendedViewController> MISTeacherNoticeSendedViewController::initWithReceivedTipsMessage(
    const TipsMessages& messages) {
    return make(messages);
}

void MISTeacherNoticeSendedViewController::followLastRow() {
    // The conditional yields a temporary shared pointer, which the reference keeps alive to the
    // end of the method. An empty list or a null last entry gives the cursor 0, which asks the
    // store for its newest page.
    const auto& last = sendedNoticeMessages_.empty() ? nullptr : sendedNoticeMessages_.back();
    lastMsgId_ = last ? last->messageId : 0;
}

// ---- Screen ----------------------------------------------------------------------------------

void MISTeacherNoticeSendedViewController::viewDidLoad() {
    auto list = AutoLayout::autoLayoutPlainTableView();
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    setTable(list);
    MISTableViewController::viewDidLoad();
    useRefresh();
    // Shown whatever the size of the owner's list; the first page loaded afterwards decides
    // whether it stays.
    setLoadMoreShown(true);
    const std::map<std::string, std::shared_ptr<UIView>> views{{"table", list}};
    for (const char* format : {"H:|[table]|", "V:|[table]|"})
        view()->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    list->reloadData();
}

MISTeacherNoticeSendedViewController::TipsMessages MISTeacherNoticeSendedViewController::storedPage() const {
    return MISSQLiteHandler::handler()->querySendedNoticeMessageWithLastMsgId(lastMsgId_, kPageSize);
}

void MISTeacherNoticeSendedViewController::didStartRefresh() {
    if (!MISMessageHandler::handler()->isConnected()) {
        replaceList(MISSQLiteHandler::handler()->querySendedNoticeMessageWithLastMsgId(0, kPageSize));
        // A load-more still out was asked below the list just replaced: its page is
        // dropped when it comes, so the footer must not wait for it.
        endLoadMore();
        endRefresh();
        table()->reloadData();
        return;
    }
    // The pending request keeps the screen: a reply after it was left still lands here.
    auto self = std::static_pointer_cast<MISTeacherNoticeSendedViewController>(shared_from_this());
    // A refresh asks in mode 1 from id 0, independent of the cursor, while load-more sends mode_
    // and lastMsgId_.
    MISHttpEngine::getSendedNoticeMessageWithMode(
        1, 0, kPageSize, [self](const std::string& body) { self->refreshReplied(body); },
        [self](const platform::net::HTTPError& error) {
            // A failed request touches neither the rows nor the cursor nor the version, so a
            // load-more still out remains valid.
            self->endRefresh();
            MISHUD::showErrorMessage(*self, error.localizedDescription);
        });
}

void MISTeacherNoticeSendedViewController::refreshReplied(const std::string& body) {
    // Done before parsing, so the refresh ends for a refused reply as well.
    endRefresh();
    const auto items = parseSentNotices(body);
    // A refused reply is no empty list: what is shown, and the paging, stay.
    if (!items) {
        MISHUD::showErrorMessage(*this, kRefusedReplyText);
        return;
    }
    replaceList(*items);
    // Posted after the list and the cursor are in place, so an observer that reads them finds the
    // new ones.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        MISRefreshSendNoticeMessageSuccessNotify, {}, {{"data", std::any(*items)}});
    // A full page of 10 suggests that more follow, 7 mean the end. When exactly 10 exist, one
    // further request brings an empty page and turns load-more off.
    setLoadMoreShown(items->size() >= static_cast<size_t>(kPageSize));
    table()->reloadData();
}

void MISTeacherNoticeSendedViewController::didStartLoadMore() {
    if (!MISMessageHandler::handler()->isConnected()) {
        const TipsMessages page = storedPage();
        sendedNoticeMessages_.insert(sendedNoticeMessages_.end(), page.begin(), page.end());
        // Moves the cursor to the last row appended, or the next load would bring the same page
        // again. An empty page leaves it where it was.
        followLastRow();
        setLoadMoreShown(page.size() >= static_cast<size_t>(kPageSize));
        table()->reloadData();
        return;
    }
    auto self = std::static_pointer_cast<MISTeacherNoticeSendedViewController>(shared_from_this());
    // Taken when the request starts and compared when it ends. Asked at version 3, a page that
    // arrives after a refresh made it 4 is dropped.
    const uint64_t list = listVersion_;
    MISHttpEngine::getSendedNoticeMessageWithMode(
        static_cast<int8_t>(mode_), lastMsgId_, kPageSize,
        [self, list](const std::string& body) { self->loadMoreReplied(body, list); },
        // The next scroll to the end asks again.
        [self, list](const platform::net::HTTPError&) {
            // An outdated failure must not end the load-more state that now belongs to the newer
            // list.
            if (list == self->listVersion_) self->endLoadMore();
        });
}

void MISTeacherNoticeSendedViewController::replaceList(const TipsMessages& messages) {
    sendedNoticeMessages_ = messages;
    followLastRow();
    // Raised for replaced lists only. An appended page keeps the version, since the rows above it
    // are unchanged.
    ++listVersion_;
}

void MISTeacherNoticeSendedViewController::loadMoreReplied(const std::string& body, uint64_t list) {
    // A page asked below a list that a refresh has replaced since would follow the new
    // list after a gap: it is dropped, and the load-more state is the refresh's.
    if (list != listVersion_) return;
    const auto items = parseSentNotices(body);
    if (!items) {
        // The cursor has not moved, so the next attempt asks for the same page.
        endLoadMore();
        return;
    }
    if (!items->empty()) {
        sendedNoticeMessages_.insert(sendedNoticeMessages_.end(), items->begin(), items->end());
        followLastRow();
    }
    setLoadMoreShown(items->size() >= static_cast<size_t>(kPageSize));
    table()->reloadData();
}

// ---- Table ---------------------------------------------------------------------------------------

std::optional<int64_t> MISTeacherNoticeSendedViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISTeacherNoticeSendedViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(sendedNoticeMessages_.size());
}

std::shared_ptr<UITableViewCell> MISTeacherNoticeSendedViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                            const NSIndexPath& ip) {
    // The result is null when no row is free for reuse or the reused one has another type; a new
    // cell is made in both cases.
    auto cell = std::dynamic_pointer_cast<MISNoticeMessageCell>(
        tableView.dequeueReusableCellWithIdentifier(MISNoticeMessageCell::reuseIdentifier()));
    if (!cell) cell = MISNoticeMessageCell::initWithStyle(UITableViewCellStyle::Default,
                                                          MISNoticeMessageCell::reuseIdentifier());
    // An index outside the list still gets a cell, because the table needs one for every row it
    // asks about; it is just not filled.
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < sendedNoticeMessages_.size())
        cell->updateCellWithObj(sendedNoticeMessages_[static_cast<size_t>(ip.row)]);
    return cell;
}

std::optional<double> MISTeacherNoticeSendedViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return MISNoticeMessageCell::hightForCell();
}

void MISTeacherNoticeSendedViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // Comes before the range check, so the highlight is cleared even when the row has no notice.
    tableView.deselectRowAtIndexPath(ip, true);
    // A row without a notice neither counts as an event nor reaches the owner.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= sendedNoticeMessages_.size()) return;
    platform::sdk::Analytics::event(std::string(MISUMEventNotifySendedDetail));
    if (sendedBlock) sendedBlock(sendedNoticeMessages_[static_cast<size_t>(ip.row)]);
}
