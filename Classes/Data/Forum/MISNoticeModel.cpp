#include "Data/Forum/MISNoticeModel.h"

#include "Data/Forum/MISNotice.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Platform/RunLoop.h"
#include "Store/MISSQLiteHandler.h"

std::shared_ptr<MISNoticeModel> MISNoticeModel::initWithDelegate(
    const std::shared_ptr<MISNoticeModelDelegate>& delegate) {
    auto model = std::make_shared<MISNoticeModel>();
    model->delegate = delegate;
    return model;
}

void MISNoticeModel::setNoticeArray(Notices notices) {
    noticeArray_ = std::move(notices);
    minDate_ = noticeArray_.empty() || !noticeArray_.back() ? std::nullopt : noticeArray_.back()->date;
}

void MISNoticeModel::fetchLatestUnReadNotices() {
    auto handler = MISNoticeDataHandler::handler();
    setNoticeArray(handler->unReadCommentNoticesWithForumId(forumId));
    handler->clearUnreadCommentsWithForumId(forumId);
    if (auto d = delegate.lock()) d->didLoadLatestArray(*this);
}

void MISNoticeModel::fetchLatestNotices() {
    setNoticeArray(MISSQLiteHandler::handler()->queryCommentNoticesWithLimit(kPageSize));
    if (auto d = delegate.lock()) d->didLoadLatestArray(*this);
}

void MISNoticeModel::loadMoreNotices() {
    isOperating_ = true;
    Notices page = MISSQLiteHandler::handler()->queryCommentNoticesWithMinDate(minDate_, kPageSize);
    Notices all = noticeArray_;
    all.insert(all.end(), page.begin(), page.end());
    setNoticeArray(std::move(all));
    // The pending answer keeps the model alive until it is given.
    auto self = std::static_pointer_cast<MISNoticeModel>(shared_from_this());
    platform::RunLoop::main().performAfter(kLoadMoreDelay, [self, page] { self->lateNotifyDeleateLoadMore(page); });
}

void MISNoticeModel::lateNotifyDeleateLoadMore(const Notices& page) {
    isOperating_ = false;
    if (auto d = delegate.lock()) d->didLoadMoreWithNoticeArray(*this, page);
}

void MISNoticeModel::clearAllNotices() {
    // A forum's list clears that forum's notices only: the others were never shown.
    if (forumId != 0) MISNoticeDataHandler::handler()->removeCommentNoticesWithForumId(forumId);
    else MISNoticeDataHandler::handler()->removeAllCommentNotice();
    setNoticeArray({});
    if (auto d = delegate.lock()) d->didClearAllNotices(*this);
}
