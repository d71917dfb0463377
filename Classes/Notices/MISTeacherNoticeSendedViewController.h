#pragma once
// The list of the text notices the teacher sent, ten a page, as the notice query
// server lists them ("/querySendedSms"), with pull-to-refresh and load-more; while the
// messaging session is down both read the store instead. A tapped row goes to the
// owner through sendedBlock. The owner seeds the first page and pushes the screen; it
// asks nothing by itself when it opens.
//
// A reply the parser refuses (not JSON, a status other than 0) is a failed request:
// a refresh ends with "加载失败" and keeps the list, a load more ends so that the next
// scroll asks again. Offline, load more reads the stored page older than the last row.
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class MISTipsMessage;

// Posted by a refresh whose reply was read, with no object and the user info
// {"data": the notices (std::vector<std::shared_ptr<MISTipsMessage>>)}.
inline constexpr std::string_view MISRefreshSendNoticeMessageSuccessNotify = "MISRefreshSendNoticeMessageSuccessNotify";

class MISTeacherNoticeSendedViewController : public MISTableViewController {
public:
    using TipsMessages = std::vector<std::shared_ptr<MISTipsMessage>>;
    static constexpr int32_t kPageSize = 10;
    static constexpr const char* kRefusedReplyText = "加载失败";

    // Title "通知", the given notices in their order, mode 2, lastMsgId of the last one.
    static std::shared_ptr<MISTeacherNoticeSendedViewController> initWithSendedTipsMessage(const TipsMessages& messages);
    // The same.
    static std::shared_ptr<MISTeacherNoticeSendedViewController> initWithReceivedTipsMessage(
        const TipsMessages& messages);

    const TipsMessages& sendedNoticeMessages() const { return sendedNoticeMessages_; }
    int32_t mode() const { return mode_; }
    int64_t lastMsgId() const { return lastMsgId_; }
    std::function<void(const std::shared_ptr<MISTipsMessage>&)> sendedBlock;

    // A plain table over the whole view, pull-to-refresh and load-more; no request.
    void viewDidLoad() override;
    void didStartRefresh() override;
    void didStartLoadMore() override;

    // ---- Table ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    // "event_notify_sended_detail", then sendedBlock with the row's notice.
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    static std::shared_ptr<MISTeacherNoticeSendedViewController> make(const TipsMessages& messages);
    void followLastRow();
    void refreshReplied(const std::string& body);
    // `list` is the version of the list the page was asked below.
    void loadMoreReplied(const std::string& body, uint64_t list);
    // A refresh's list in place of the shown one; a load-more still out is outdated.
    void replaceList(const TipsMessages& messages);
    // The store's page below lastMsgId (the newest for 0).
    TipsMessages storedPage() const;

    TipsMessages sendedNoticeMessages_;
    int32_t mode_ = 2;
    int64_t lastMsgId_ = 0;
    // Counts the lists a refresh put in place.
    uint64_t listVersion_ = 0;
};
