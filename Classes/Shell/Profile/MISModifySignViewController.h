#pragma once
// The signature editor ("个性签名"), also the growth-statement editor ("成长宣言", signType
// 2): a text view with the user's signature (at most 30 characters, counted down beside
// it) and the OK item, which sends it as a profile update (type 5). When the server
// confirms, the text sent is the user's signature (the account takes it,
// MISSetting::profileUpdateConfirmed, also once the screen is gone) and the screen
// closes; a failed reply leaves the screen open with the text as typed.
#include "Shell/MISViewController.h"

#include "Platform/ui/UITextView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UILabel;
}

class MISUserInfoUpdateNewProtocol;

class MISModifySignViewController : public MISViewController, public platform::ui::UITextViewDelegate {
public:
    // The longest signature, in UTF-16 units.
    static constexpr int64_t kMaxSignLength = 30;
    // The signType of the growth statement.
    static constexpr int64_t kGrowthStatement = 2;
    // Said when a text saved cannot go out (no connection): it is owed, and sent once the
    // session signs in again (MISOwedChanges); the page stays with the text as typed.
    static constexpr const char* kSaveOwedText = "没有连接网络，联网后将自动保存";

    // Observes MISNotifyUserInfoUpdate5 (modifySignNofify).
    static std::shared_ptr<MISModifySignViewController> create();
    ~MISModifySignViewController() override;

    // Set by the opener before the view loads: 2 growth statement, anything else signature.
    int64_t signType = 0;

    // Title by signType, the text view and the count label.
    void viewDidLoad() override;
    // The text view takes the keyboard when the screen first shows (it cannot while the
    // view loads, outside any window).
    void viewDidAppear(bool animated) override;
    // The OK picture item running goSave.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;

    // Made on first use: 10, 10, the screen's width − 20 by 100, font 14, white, a light
    // grey rounded border, the user's signature, this screen as delegate.
    std::shared_ptr<platform::ui::UITextView> contentTextView();
    // Made on first use: the characters still free, right-aligned beside the text view's
    // bottom right corner.
    std::shared_ptr<platform::ui::UILabel> countLabel();
    // 30 − the length; grey while the text fits, red when it is too long (below 0).
    void updateCountLabel();

    // Up to 30 characters (none included) are sent, or, with no connection, owed and
    // kSaveOwedText shown; a longer text gives the alert "<title>不能起过30个字" and
    // nothing is sent.
    void goSave();
    // The signature sent is the user's signature now (the account took it); the screen
    // goes back.
    void modifySignNofify(const platform::Notification& notification);
    // The signature's update will have no answer: as a refused one, the screen stays open
    // with the text as typed and the account keeps its signature.
    void signLostNotify(const platform::Notification& notification);
    // Whether a signature sent waits for its answer.
    bool awaitsUpdate() const { return signRequest_ != nullptr; }

    // A deletion goes through; the return key ends editing and inserts nothing; a character
    // the composers cannot send (beyond U+FFFF: most emoji) adds "[表情]" at the end of the
    // text instead; anything else goes through.
    std::optional<bool> shouldChangeTextInRange(platform::ui::UITextView& textView, platform::ui::NSRange range,
                                                const std::string& text) override;
    void textViewDidChange(platform::ui::UITextView& textView) override;
    // A touch that ends on the background ends editing.
    void touchesEnded(const std::vector<platform::ui::UITouch>& touches) override;

private:
    std::shared_ptr<platform::ui::UITextView> contentTextView_;
    std::shared_ptr<platform::ui::UILabel> countLabel_;
    bool appeared_ = false;
    // The text of the last update sent, until its answer.
    std::optional<std::string> sentSign_;
    // The request of the text sent last, until its confirmation.
    std::shared_ptr<MISUserInfoUpdateNewProtocol> signRequest_;
};
