#pragma once
// The upper part of a text-notice composer: the receiver row with its add button, the
// text with a placeholder and a counter of what is left of 190 characters, and the two
// toggles "隐藏前缀" and "定时发送". It keeps no notice of its own: the owner writes the
// receiver, the text and the scheduled time, and hears the taps through the blocks.
// The counter only informs (red past 190, nothing cut); an emoji typed or pasted first
// becomes the marker "[表情]" at the end of the text.
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class UILabel;
}
class MISSendNoticeHeaderViewFooterButton;

class MISSendNoticeHeaderView : public platform::ui::UIView, public platform::ui::UITextViewDelegate {
public:
    static constexpr int kMaxLength = 190;
    static constexpr const char* kPlaceholder = "请输入通知内容...";
    static platform::ui::UIColor accentColor() { return platform::ui::UIColor::colorWithRed(1.0, 0.54, 0.23); }

    // Laid out, an empty receiver, the placeholder and the counter at 190.
    static std::shared_ptr<MISSendNoticeHeaderView> initWithFrame(const platform::ui::CGRect& frame);

    // A right-aligned 16-point black caption on a clear background.
    static std::shared_ptr<platform::ui::UILabel> customTitleLabelWithTitle(const std::string& title);

    // Shown behind a blank; read back as shown, the blank included.
    void setReceiver(const std::optional<std::string>& receiver);
    std::string receiver();
    // Placeholder and counter follow.
    void setContent(const std::optional<std::string>& content);
    std::string content();
    // Non-empty turns timed sending on and shows the text on the right toggle.
    void setTimingSendTime(const std::string& time);
    const std::string& timingSendTime() const { return timingSendTime_; }
    bool isTimingSend() const { return isTimingSend_; }
    bool isHidePrefix() const { return isHidePrefix_; }
    // Redraws the left toggle; no block.
    void setHidePrefix(bool hidePrefix);
    bool hidePrefix() const { return isHidePrefix_; }

    std::function<void()> addBlock;
    std::function<void()> sendBlock;
    std::function<void(bool)> hidePrefixBlock;
    std::function<void()> timeSendBlock;

    void updateCountLabel();
    void toggleAdd();
    void toggleSend();
    void goHidePrefix();
    void goTimingSend();
    void updateTimingSendLabelWithState(bool state, const std::string& timeString);

    // ---- Its text view's delegate ----
    void textViewDidChange(platform::ui::UITextView& textView) override;
    std::optional<bool> shouldChangeTextInRange(platform::ui::UITextView& textView, platform::ui::NSRange range,
                                                const std::string& text) override;

    const std::shared_ptr<platform::ui::UILabel>& receiverLabel();
    const std::shared_ptr<platform::ui::UITextView>& contentTextView();
    const std::shared_ptr<platform::ui::UILabel>& placeHolderLabel();
    const std::shared_ptr<platform::ui::UILabel>& countLabel();
    const std::shared_ptr<MISSendNoticeHeaderViewFooterButton>& hidePrefixButton();
    const std::shared_ptr<MISSendNoticeHeaderViewFooterButton>& timingSendButton();

protected:
    void layoutContent();

private:
    void redrawHidePrefix();
    void showPlaceholderFor(const std::string& text);

    std::string timingSendTime_;
    bool isTimingSend_ = false;
    bool isHidePrefix_ = false;
    std::shared_ptr<platform::ui::UILabel> receiverLabel_;
    std::shared_ptr<platform::ui::UITextView> contentTextView_;
    std::shared_ptr<platform::ui::UILabel> placeHolderLabel_;
    std::shared_ptr<platform::ui::UILabel> countLabel_;
    std::shared_ptr<MISSendNoticeHeaderViewFooterButton> hidePrefixButton_;
    std::shared_ptr<MISSendNoticeHeaderViewFooterButton> timingSendButton_;
};
