#pragma once
// The class-circle comment notices ("消息"), pushed with the tab bar hidden, in one of
// two uses:
// - opened from a forum's feed (initWithForum): every unread comment notice of that
//   forum, all at once, which then count as read; "清空所有消息" deletes that forum's
//   comment notices and leaves the other forums' alone;
// - opened from the own homepage (init): the newest 10 comment notices of every forum,
//   read or not, then 10 older ones at a time as the list is scrolled to its footer;
//   "清空所有消息" deletes every comment notice.
// The notices are read once, from the store, when the view loads; a tap on a notice
// opens its topic alone.
#include "Data/Forum/MISNoticeModel.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"

#include <memory>

class MISForum;

class MISTopicMsgListViewController : public MISTableViewController,
                                      public MISNoticeModelDelegate,
                                      public platform::ui::UIActionSheetDelegate {
public:
    static constexpr int64_t kClearSheetTag = 1001;

    // Every forum's notices.
    static std::shared_ptr<MISTopicMsgListViewController> init();
    // The forum's unread notices.
    static std::shared_ptr<MISTopicMsgListViewController> initWithForum(const std::shared_ptr<MISForum>& forum);

    const std::shared_ptr<MISForum>& forum() const { return forum_; }
    const std::shared_ptr<MISNoticeModel>& model() const { return model_; }
    bool isUseForUnRead() const { return isUseForUnRead_; }

    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    void viewDidLoad() override;
    void didStartLoadMore() override;
    // The sheet "清空所有消息".
    void goClearMsgAll();

    void didLoadLatestArray(MISNoticeModel& model) override;
    void didLoadMoreWithNoticeArray(MISNoticeModel& model, const MISNoticeModel::Notices& noticeArray) override;
    void didClearAllNotices(MISNoticeModel& model) override;

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

private:
    void reloadIfLoaded();

    std::shared_ptr<MISForum> forum_;
    std::shared_ptr<MISNoticeModel> model_;
    bool isUseForUnRead_ = false;
};
