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
#include "Forum/MISForumPageViewController.h"

#include "Platform/ui/UIActionSheet.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISUserPageDataSource;

class MISUserPageViewController : public MISForumPageViewController, public platform::ui::UIActionSheetDelegate {
public:
    static constexpr double kHeaderHeight = 190;

    static std::shared_ptr<MISUserPageViewController> initWithUserId(int64_t userId);
    ~MISUserPageViewController() override;

    int64_t userId() const { return userId_; }
    // The id is the signed-in user's (when the page was made).
    bool isOwnPage() const { return isLoginUser_; }

    std::shared_ptr<MISUserPageDataSource> dataSource() const;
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
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    // ---- The model ----
    void didRefreshWithTopicArray(MISTopicModel& model, const std::optional<Topics>& topicArray) override;
    void didPublishTopic(MISTopicModel& model) override;
    void didGetUserInfo(MISTopicModel& model) override;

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

private:
    void presentCoverPicker(int64_t sourceType);
    void applyCover(const std::shared_ptr<platform::ui::UIImage>& image, const std::string& webp);

    int64_t userId_ = 0;
    bool isLoginUser_ = false;
    std::shared_ptr<platform::ui::UIView> headerView_;
    std::shared_ptr<platform::ui::UIImageView> headBgImageView_, avatarBgImageView_, avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> userNameLabel_, meLabel_;
    std::shared_ptr<platform::ui::UIButton> coverButton_, avatarButton_;
};
