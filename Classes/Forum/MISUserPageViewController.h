#pragma once
// One user's class-circle homepage: a cover with the user's avatar and name, and below
// it every topic the user posted in the forums known on this device, newest first, ten
// at a time (the homepage-mode topic model). Made with the user's id and pushed with the
// tab bar hidden.
//
// The signed-in user's own homepage (the id is the signed-in user's when the page is
// made) is titled "我的主页", shows "我" beside the name, has the comment notices button
// (every forum's notices), changes its cover from the camera or the album on a tap,
// and opens the own profile from the avatar. Another user's page takes the user's name
// as its title once the user information arrives, and its avatar opens the contact's
// profile when the user is a known contact.
//
// Commenting, answering, deleting and the links go through the comment bar as in the
// feed; an answer names a contact by its display name, and hiding the keyboard keeps
// the table's offset within its content.
#include "Data/Forum/MISTopicModel.h"
#include "Forum/MISUserPageListCell.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIMenuController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISForumCommentBar;
class MISInputBarView;
class MISUserPageDataSource;

class MISUserPageViewController : public MISTableViewController,
                                  public MISTopicModelDelegate,
                                  public MISUserPageListCellDelegate,
                                  public platform::ui::UIActionSheetDelegate,
                                  public platform::ui::UIMenuResponder {
public:
    static constexpr double kHeaderHeight = 190;

    static std::shared_ptr<MISUserPageViewController> initWithUserId(int64_t userId);
    ~MISUserPageViewController() override;

    int64_t userId() const { return userId_; }
    // The id is the signed-in user's (when the page was made).
    bool isOwnPage() const { return isLoginUser_; }

    const std::shared_ptr<MISTopicModel>& topicModel() const { return topicModel_; }
    const std::shared_ptr<MISUserPageDataSource>& dataSource() const { return dataSource_; }
    const std::shared_ptr<MISForumCommentBar>& commentBar() const { return commentBar_; }
    std::shared_ptr<MISInputBarView> inputBarView();
    int64_t currentTopicIndex() const;
    const std::shared_ptr<platform::ui::UIImageView>& headBgImageView();
    const std::shared_ptr<platform::ui::UIImageView>& avatarBgImageView();
    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView();
    const std::shared_ptr<platform::ui::UILabel>& userNameLabel();
    const std::shared_ptr<platform::ui::UILabel>& meLabel();
    // The transparent buttons over the cover and the avatar (made with the header).
    const std::shared_ptr<platform::ui::UIButton>& coverButton() const { return coverButton_; }
    const std::shared_ptr<platform::ui::UIButton>& avatarButton() const { return avatarButton_; }

    // ---- Screen ----
    // The own homepage's notices button; none on another's.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    void viewDidLoad() override;
    // The cover, its button, the avatar with its frame and button, the name and "我".
    std::shared_ptr<platform::ui::UIView> headerView() override;
    void didStartRefresh() override;
    void didStartLoadMore() override;

    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

    // ---- The model ----
    void didRefreshWithTopicArray(MISTopicModel& model, const std::optional<Topics>& topicArray) override;
    void didLoadMoreWithTopicArray(MISTopicModel& model, const Topics& topicArray) override;
    void didDeleteTopic(MISTopicModel& model) override;
    void didDeleteComment(MISTopicModel& model) override;
    void didPublishTopic(MISTopicModel& model) override;
    void didPublishComment(MISTopicModel& model) override;
    void didGetUserInfo(MISTopicModel& model) override;

    // ---- The rows ----
    void didClickedUserWithUserId(int64_t userId) override;
    void didclickedWithHttp(const std::string& url) override;
    void didclickedWithTel(const std::string& tel) override;
    void didClickedAddCommentWithTopic(const std::shared_ptr<MISForumTopic>& topic) override;
    void didClickedReplyCommentWithComment(const std::shared_ptr<MISComment>& comment,
                                           const std::shared_ptr<MISForumTopic>& topic) override;
    void didClickedDeleteTopicWithTopic(const std::shared_ptr<MISForumTopic>& topic) override;
    void didClickedFoldTopic(const std::shared_ptr<MISForumTopic>& topic) override;
    void didClickedShowAllContent(const std::string& text) override;
    void didLongPressView(const std::shared_ptr<platform::ui::UIView>& view,
                          const std::shared_ptr<platform::ui::UIView>& inView, const std::string& text) override;

    // ---- Actions ----
    // Every forum's comment notices.
    void goMsgListPage();
    // A tap on the cover: the change-cover sheet on the own homepage.
    void changeHeaderBg();
    // Sheet 1008 with a camera, else 1009.
    void goAddImage();
    void goCapture();
    void goPhotoLibrary();
    // A tap on the avatar.
    void goUserContact();
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

    // ---- Copying ----
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(const std::string& action) override;
    void performMenuAction(const std::string& action) override;

private:
    void reloadRows();
    void applyFooterRule(size_t count);
    void hideOverlay();
    void presentCoverPicker(int64_t sourceType);
    void applyCover(const std::shared_ptr<platform::ui::UIImage>& image, const std::string& webp);

    int64_t userId_ = 0;
    bool isLoginUser_ = false;
    std::shared_ptr<MISTopicModel> topicModel_;
    std::shared_ptr<MISUserPageDataSource> dataSource_;
    std::shared_ptr<MISForumCommentBar> commentBar_;
    std::shared_ptr<platform::ui::UIView> headerView_;
    std::shared_ptr<platform::ui::UIImageView> headBgImageView_, avatarBgImageView_, avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> userNameLabel_, meLabel_;
    std::shared_ptr<platform::ui::UIButton> coverButton_, avatarButton_;
};
