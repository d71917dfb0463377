#pragma once
// The found-user page ("个人资料") of the search by number: a header with the found user's
// avatar, name and gender, one row with the signature, and the red "添加联系人" button.
// The button sends the contact request (0x1209): at once with an empty greeting, or,
// when the user confirms requests, after an alert that asks for one. Success pops the
// page; a refusal shows the server's text and leaves the page to try again.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIAlertView.h"

#include <memory>
#include <string>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactSearchProtocol;
class MISSettingTitleContentCell;

class MISContactSearchedViewController : public MISTableViewController, public platform::ui::UIAlertViewDelegate {
public:
    static constexpr double kHeaderHeight = 114; // name 24 + 15 + 75
    static constexpr double kFooterHeight = 58;
    static constexpr double kAvatarSide = 80;
    static constexpr double kGenderSide = 18;
    // The signature's wrapping width and the smallest height it is given.
    static constexpr double kSignatureWidth = 150;
    static constexpr double kSignatureMinHeight = 44;

    // Said when the contact request got no answer (no connection, the connection lost,
    // no answer in time): the overlay goes and the request can be sent again.
    static constexpr const char* kRequestLostText = "发送失败，请稍后再试";

    // Title "个人资料"; observes the contact request's success (addContactSucess) and
    // failure (addContactFaild) until it goes.
    static std::shared_ptr<MISContactSearchedViewController> create();
    ~MISContactSearchedViewController() override;

    // The decoded search reply; set before the page is shown.
    std::shared_ptr<MISContactSearchProtocol> protocol;

    // Built on first use from `protocol`, never rebuilt.
    std::shared_ptr<platform::ui::UIView> profileHeaderView();
    std::shared_ptr<platform::ui::UIView> buttonFooterView();
    std::shared_ptr<MISSettingTitleContentCell> signatureCell();
    std::shared_ptr<platform::ui::UIImageView> avatarView() const { return avatarView_; }
    std::shared_ptr<platform::ui::UILabel> nameLabel() const { return nameLabel_; }
    std::shared_ptr<platform::ui::UIImageView> genderView() const { return genderView_; }
    std::shared_ptr<platform::ui::UIButton> addButton() const { return addButton_; }
    // What the row lays out of the signature (a string of up to 64 KB): as much as a
    // text shown whole lays out (Utils::shownText); the reply keeps it whole.
    std::string shownSignature() const;
    // max(the shown signature's height in bold 15 within 150 points, 44).
    double signatureHeight() const;

    // With the confirm flag: the greeting alert ("取消", "确定" and one text input);
    // without it the request goes at once with the empty greeting.
    void addContact();
    // The overlay on the page, then 0x1209 with the found user's id and the greeting.
    void sendRequest(const std::string& greeting);
    void addContactSucess();
    void addContactFaild(const platform::Notification& notification);

    void clickedButtonAtIndex(platform::ui::UIAlertView& alertView, int64_t buttonIndex) override;

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::optional<double> heightForFooterInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UIView> viewForHeaderInSection(platform::ui::UITableView& tableView,
                                                                 int64_t section) override;
    std::shared_ptr<platform::ui::UIView> viewForFooterInSection(platform::ui::UITableView& tableView,
                                                                 int64_t section) override;

private:
    std::shared_ptr<platform::ui::UIView> headerView_;
    std::shared_ptr<platform::ui::UIView> footerView_;
    std::shared_ptr<MISSettingTitleContentCell> signatureCell_;
    std::shared_ptr<platform::ui::UIImageView> avatarView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<platform::ui::UIImageView> genderView_;
    std::shared_ptr<platform::ui::UIButton> addButton_;
    MISRequestWait requestWait_;
};
