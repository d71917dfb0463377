#pragma once
// The profile of one public account: the avatar (80 × 80, opening full screen), the
// name, the introduction as its one row, and under it either "发送消息" and "取消关注"
// (a followed account, type 1) or "关注" (any other type). Following and unfollowing wait
// for the server's answer under the page's overlay; success closes the page, a refusal
// shows the server's text and the page stays. The answers are heard only while the page
// is on screen.
//
// A follow or unfollow is sent only while the session is connected: offline the toast
// "没有连接网络", nothing sent and no overlay, for no answer would come to take it away.
// One that got no answer (the connection lost, or no answer in time) says kAttentionLostText;
// the overlay goes and the page stays, its buttons working.
#include "Contacts/MISContactDetailTableViewController.h"
#include "Protocol/MISRequestWait.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::ui {
class UIButton;
class UIImageView;
} // namespace platform::ui

class MISContactPublic;
class XButton;

class MISPubAccountDetailViewController : public MISContactDetailTableViewController {
public:
    // The heights of the header, of the followed account's two-button bar and of the
    // one-button bar.
    static constexpr double kHeaderHeight = 100;
    static constexpr double kFollowedBarHeight = 95;
    static constexpr double kFollowBarHeight = 50;
    // Said when a follow or unfollow got no answer.
    static constexpr const char* kAttentionLostText = "操作失败，请稍后再试";
    // A follow or unfollow is asked and its answer not yet heard.
    bool isWaitingForAttention() const { return attentionWait_.isWaiting(); }

    // Keeps both; type 1 is a followed account.
    static std::shared_ptr<MISPubAccountDetailViewController> initContactPublic(
        const std::shared_ptr<MISContactPublic>& contactPublic, int64_t pubAccountType);
    ~MISPubAccountDetailViewController() override;
    // The account with that id among the contact data handler's followed ones; none when
    // the teacher does not follow it. The lists open such an account as type 1.
    static std::shared_ptr<MISContactPublic> followedAccount(int64_t contactId);

    // The base's grouped list, the section built, the list loaded.
    void viewDidLoad() override;
    // Listens to the follow and unfollow answers while on screen.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // None.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;

    const std::shared_ptr<MISContactPublic>& contactPublic() const { return contactPublic_; }
    int64_t pubAccountType() const { return pubAccountType_; }

    // The one section: the header, the button bar of the type and, for an account with
    // an introduction, its row ("简介", the introduction, its height in the 15-point
    // system font within 150 points, plus 10).
    void buildSection();
    // Made on first use: the screen's width × 100 with the avatar and the name.
    const std::shared_ptr<platform::ui::UIView>& accountHeaderView();
    // Made on first use by the type: "发送消息" over "取消关注" (95 high) or "关注" (50).
    const std::shared_ptr<platform::ui::UIView>& buttonBar();

    // ---- Actions ----
    void payAttentionPubAccount();
    void cancelAttentionPubAccount();
    // The one-to-one chat with the account, on the selected tab's stack taken back to
    // its root first.
    void sendMessageToPubAccountWithContent();
    // The avatar full screen, growing out of the image view the button carries: the large
    // picture, or "Public" for an account without an avatar address.
    void viewAvatar(const std::shared_ptr<XButton>& sender);

    // ---- Answers ----
    void payAttentionSuccess();
    void cancelAttentionSuccess();
    void attentionError(const std::string& text);

    // ---- Table ----
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;

private:
    // Offline: the toast "没有连接网络" and false.
    bool connectedOrSaySo();
    std::shared_ptr<platform::ui::UIButton> barButton(const std::string& title, const char* image,
                                                      void (MISPubAccountDetailViewController::*action)());

    std::shared_ptr<MISContactPublic> contactPublic_;
    int64_t pubAccountType_ = 0;
    std::shared_ptr<platform::ui::UIView> header_;
    std::shared_ptr<platform::ui::UIView> buttonBar_;
    MISRequestWait attentionWait_;
    // The overlay ends as a failure: attentionWait_'s lost handler.
    std::function<void()> attentionLost();
};
