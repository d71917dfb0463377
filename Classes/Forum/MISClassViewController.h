#pragma once
// The class-circle list ("班级圈"): the class forums of the signed-in user and, for each,
// what is new there: the count of unread comment notices with the newest commenter's
// avatar, or a red dot when only new topics are unread. A tap opens the forum's feed.
// One forum is a single row with the forum icon; two or more come under a title row
// "班级圈" that does nothing.
//
// The list is asked for every time the page comes on screen and on every pull; without
// a way to the server the stored forums show. Rows are made anew on every reload and
// read the unread counts of MISNoticeDataHandler, whose total the page observes, as it
// does the signed-in user's avatar and topic count.
#include "Data/Forum/MISForumModel.h"
#include "Shell/MISTabBarSelection.h"
#include "Shell/MISTableViewController.h"

#include <memory>

class MISClassCell;
class MISForum;
class MISNoticeDataHandler;
class MISSetting;

class MISClassViewController : public MISTableViewController,
                               public MISForumModelDelegate,
                               public MISTabBarSelection {
public:
    // The title, the model and the three observations.
    static std::shared_ptr<MISClassViewController> create();
    ~MISClassViewController() override;

    const std::shared_ptr<MISForumModel>& forumModel() const { return forumModel_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didStartRefresh() override;
    // Asks for the list when the page is the first of a chosen tab; this page is always
    // pushed, so the tab bar never calls it.
    void didSelectTabBar() override;
    // The screen less the status, navigation and tab bars.
    platform::ui::CGRect tableRect() override;

    void didReceiveForumArray(MISForumModel& model, const std::vector<std::shared_ptr<MISForum>>& forumArray) override;
    void modelFailed(MISModel& model) override;

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    std::shared_ptr<MISClassCell> titleCell();
    std::shared_ptr<MISClassCell> contentCellWithForum(const std::shared_ptr<MISForum>& forum, bool isHasLeftIcon);
    void updateUnReadNoticeCount();

private:
    // The forum a row shows; none for the title row.
    std::shared_ptr<MISForum> forumAtRow(int64_t row) const;
    void reloadIfLoaded();

    std::shared_ptr<MISForumModel> forumModel_;
    std::weak_ptr<MISNoticeDataHandler> observedNotices_;
    std::weak_ptr<MISSetting> observedSetting_;
};
