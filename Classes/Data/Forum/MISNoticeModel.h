#pragma once
// The request model of the forum's message screen: the comment notices it lists,
// newest first. It reads the store and the notice handler only; nothing of it waits
// for the server.
#include "Platform/Clock.h"
#include "Shell/MISModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MISNotice;
class MISNoticeModel;

class MISNoticeModelDelegate : public MISModelDelegate {
public:
    virtual void didLoadLatestArray(MISNoticeModel& model) { (void)model; }
    virtual void didClearAllNotices(MISNoticeModel& model) { (void)model; }
    // The older page that loadMoreNotices appended.
    virtual void didLoadMoreWithNoticeArray(MISNoticeModel& model,
                                            const std::vector<std::shared_ptr<MISNotice>>& noticeArray) {
        (void)model;
        (void)noticeArray;
    }
};

class MISNoticeModel : public MISModel {
public:
    using Notices = std::vector<std::shared_ptr<MISNotice>>;

    // Notices of one page.
    static constexpr int32_t kPageSize = 10;
    // Seconds from reading an older page to telling the delegate.
    static constexpr double kLoadMoreDelay = 0.5;

    static std::shared_ptr<MISNoticeModel> initWithDelegate(const std::shared_ptr<MISNoticeModelDelegate>& delegate);

    // The forum whose unread notices fetchLatestUnReadNotices shows and clearAllNotices
    // deletes; 0 for every forum.
    int64_t forumId = 0;
    // The message screen (the base's delegate is not used).
    std::weak_ptr<MISNoticeModelDelegate> delegate;

    // A load-more waits for its delayed answer.
    bool isOperating() const { return isOperating_; }
    const Notices& noticeArray() const { return noticeArray_; }
    // Also sets minDate: the date of the last (oldest) notice, none for an empty list.
    void setNoticeArray(Notices notices);
    const std::optional<platform::Date>& minDate() const { return minDate_; }

    // The forum's unread comment notices, which then become read; didLoadLatestArray.
    void fetchLatestUnReadNotices();
    // The 10 newest comment notices of every forum, read or not; didLoadLatestArray.
    void fetchLatestNotices();
    // Appends up to 10 notices older than minDate; after 0.5 s didLoadMoreWithNoticeArray
    // with them.
    void loadMoreNotices();
    // Deletes the comment notices of forumId, or of every forum when it is 0 (topic
    // notices stay); didClearAllNotices.
    void clearAllNotices();

private:
    void lateNotifyDeleateLoadMore(const Notices& page);

    bool isOperating_ = false;
    Notices noticeArray_;
    std::optional<platform::Date> minDate_;
};
