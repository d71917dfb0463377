#pragma once
// The profile page of one contact (teacher, parent, student or public account), made
// with the contact or with a user id looked up in the contact data, and titled with the
// contact's shown name. A header with the avatar, the name and the remark name, rows by
// the kind of contact and by whether the school put it there (preset) or the user added
// it as a friend, and a row of three buttons: chat, homepage and call (a public account
// has the "发送消息" bar instead). From here the user chats, opens the homepage or the
// flower records, calls, views the avatar, edits the alias or deletes a friend.
//
// Replies carry no request id: a flower count is taken only while the page's own request
// is out (one count a request), a topic count only when it is about the page's contact.
// The page leaves when its own contact is gone from the contact data after a deletion,
// taking with it whatever lies above it; any other deletion leaves it where it is.
// Its own deletion ("删除中") ends on every outcome: a refusal says the server's text, a
// deletion that got no answer kDeleteLostText, and the page stays.
#include "Contacts/MISContactDetailTableViewController.h"

#include "Contacts/MISContactDetailCell.h"

#include "Protocol/MISRequestWait.h"

#include "Platform/ui/UIActionSheet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIButton;
class UIImageView;
} // namespace platform::ui

class MISContactUser;
class MISHomePageTopicCountProtocol;
class MISSafflowerCountProtocol;

class MISContactDetailViewController : public MISContactDetailTableViewController,
                                       public platform::ui::UIActionSheetDelegate,
                                       public MISContactDetailCellDelegate {
public:
    // Sheet tags.
    static constexpr int64_t kTagPresetMore = 1001;
    static constexpr int64_t kTagFriendMore = 1002;
    static constexpr int64_t kTagCall = 1003;
    static constexpr double kButtonRowHeight = 65;

    // Looks the user up in the contact data and goes on as `initWithContactUser`, with no
    // contact when the data does not hold the user.
    static std::shared_ptr<MISContactDetailViewController> initWithUserId(int64_t userId);
    // Titled with the contact's shown name (its alias, else its name); observes the flower
    // and topic counts, the alias changes and the contact deletions for its life.
    static std::shared_ptr<MISContactDetailViewController> initWithContactUser(
        const std::shared_ptr<MISContactUser>& contact);
    ~MISContactDetailViewController() override;

    // The base's list, then the counts are asked for (the flower count for a school
    // parent only; the topic count with user id 0 when there is no contact) and the rows
    // built.
    void viewDidLoad() override;
    // None.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Takes the window's wait overlay away, then closes the page.
    void goBack() override;

    // ---- State ----
    // The contact shown; none when the page was made with an unknown user id.
    const std::shared_ptr<MISContactUser>& contact() const { return contact_; }
    int32_t flowerCount() const { return flowerCount_; }
    int32_t topicCount() const { return topicCount_; }
    // The flower-count request waiting for its reply; none when none is out.
    const std::shared_ptr<MISSafflowerCountProtocol>& flowerCountRequest() const { return flowerCountRequest_; }
    // The topic-count request waiting for its reply; none when none is out.
    const std::shared_ptr<MISHomePageTopicCountProtocol>& topicCountRequest() const { return topicCountRequest_; }

    // ---- Views, built on first use ----
    // The screen's width × 100: avatar, name, "备注名:" line and the alias button.
    const std::shared_ptr<platform::ui::UIView>& headerViewForTeacher();
    const std::shared_ptr<platform::ui::UIView>& headerViewForParent();
    // The screen's width × 110, laid out by constraints: avatar and name.
    const std::shared_ptr<platform::ui::UIView>& headerViewForPublic();
    // The screen's width × 50: the green "发送消息" button (a public account's footer).
    const std::shared_ptr<platform::ui::UIView>& messageBarView();

    // ---- Building ----
    // The sections by the kind of contact (teacher, parent, public account, student, in
    // that order of testing); no contact, or one of none of them, leaves them as they
    // were. The list reloads.
    void updateUI();
    // The alias changed somewhere: a loaded page reads its contact again, retitles itself,
    // rebuilds the teacher and parent headers and the rows.
    void updateView();
    // A white row, not selectable: the child's avatar centred (70 × 70) with its name under it.
    std::shared_ptr<platform::ui::UITableViewCell> customChildCell();
    // A white row, not selectable: "聊天", "主页" and "致电" side by side, or the first two
    // only when the contact has no mobile number.
    std::shared_ptr<platform::ui::UITableViewCell> customContactCell();

    // ---- Actions ----
    // The chat with the contact on the selected tab's stack, taken back to its root first.
    void clickMessage();
    void goUserPage();
    void goFlowerPage();
    // A device that cannot call: the alert "您的设备不能拨打电话"; otherwise the sheet titled
    // with the number, whose "拨打电话" dials it.
    void clickCall();
    // The sheet of "修改备注名" (and "删除联系人" first for a friend) in the key window.
    void goMoreOperate();
    // The avatar full screen in the photo browser, growing out of the view tapped.
    void viewAvatar(const std::shared_ptr<platform::ui::UIImageView>& avatarView);
    void modifyAliasButtonPressed() override;
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

    // ---- Replies ----
    void SafflowerCountNotify(const platform::Notification& notification);
    void getTopicCount(const platform::Notification& notification);
    // A count whose answer will not come: the page keeps what it shows.
    void countLost(const platform::Notification& notification);
    // A contact was deleted: the page leaves, with all above it, when its contact is no
    // longer among the handler's persons.
    void deleteContactNotify();
    // The deletion asked for here was refused: the overlay goes, the server's text shows.
    void deleteContactRefused(const platform::Notification& notification);
    // Said when the deletion got no answer.
    static constexpr const char* kDeleteLostText = "删除失败，请稍后再试";

    // ---- Table ----
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    void observe();
    bool isPresetParent() const;
    void pushPage(const std::shared_ptr<platform::ui::UIViewController>& page);
    std::shared_ptr<platform::ui::UIView> personHeader(bool teacher);
    void loadAvatar(const std::shared_ptr<platform::ui::UIImageView>& view, const char* placeholder) const;
    // A clear button over the avatar that shows it full screen, spoken as `spokenName`.
    std::shared_ptr<platform::ui::UIButton> avatarButton(const std::shared_ptr<platform::ui::UIImageView>& avatar,
                                                         const std::string& spokenName);

    std::shared_ptr<MISContactUser> contact_;
    int32_t flowerCount_ = 0;
    int32_t topicCount_ = 0;
    std::shared_ptr<MISSafflowerCountProtocol> flowerCountRequest_;
    // The topic-count request of this page, until its answer comes.
    std::shared_ptr<MISHomePageTopicCountProtocol> topicCountRequest_;
    MISRequestWait deleteWait_;
    std::shared_ptr<platform::ui::UIView> headerViewForTeacher_;
    std::shared_ptr<platform::ui::UIView> headerViewForParent_;
    std::shared_ptr<platform::ui::UIView> headerViewForPublic_;
    std::shared_ptr<platform::ui::UIView> messageBarView_;
};
