#pragma once
// The overlay that covers the chat while a voice message is recorded and previewed: a
// dimmed backdrop that takes every touch, and a rounded 220 × 150 panel in its middle
// showing, by state, the microphone with its level meter, the cancel hint, or the
// preview controls (play or stop, cancel, send). It only shows states and hands its
// buttons to its delegate; the chat's voice flow decides the states.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

// States of the overlay (`VoiceRecordPanelState`).
enum VoiceRecordPanelState : int64_t {
    VoiceRecordPanelStateHidden = 1,
    VoiceRecordPanelStateRecording = 2,
    VoiceRecordPanelStateRecorded = 3,
    VoiceRecordPanelStatePlaying = 4,
    VoiceRecordPanelStatePlayStopped = 5,
    VoiceRecordPanelStateReleaseToCancel = 6,
    VoiceRecordPanelStateRecordedToMax = 7,
};

// Every call is optional.
class MISVoiceStatusViewDelegate {
public:
    virtual ~MISVoiceStatusViewDelegate() = default;
    virtual void doCancel() {}
    virtual void doSend() {}
    virtual void doPlay() {}
    virtual void doStopPlay() {}
};

class MISVoiceStatusView : public platform::ui::UIView {
public:
    // The hidden overlay filling `frame`, its panel centred.
    static std::shared_ptr<MISVoiceStatusView> initWithFrame(const platform::ui::CGRect& frame);

    int64_t state() const { return state_; }
    // Shows a state; a value outside 1 to 7 is stored and changes no view.
    void setState(int64_t state);
    // The length of the finished take, shown by the preview states.
    int64_t voiceLength() const { return voiceLength_; }
    void setVoiceLength(int64_t seconds) { voiceLength_ = seconds; }
    // The seconds recorded or played so far: shown while recording (state 2) or playing (4).
    int64_t length() const { return length_; }
    void setLength(int64_t seconds);
    // The level (0 to 1) as one of seven meter pictures.
    void setMeters(float meters);

    std::shared_ptr<MISVoiceStatusViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISVoiceStatusViewDelegate>& delegate) { delegate_ = delegate; }

    const std::shared_ptr<platform::ui::UIView>& backdropView() const { return backdropView_; }
    const std::shared_ptr<platform::ui::UIView>& panelView() const { return panelView_; }
    const std::shared_ptr<platform::ui::UILabel>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& controlLabel() const { return controlLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<platform::ui::UIButton>& controlButton() const { return controlButton_; }
    const std::shared_ptr<platform::ui::UIButton>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<platform::ui::UIButton>& sendButton() const { return sendButton_; }
    const std::shared_ptr<platform::ui::UIImageView>& modelView() const { return modelView_; }
    const std::shared_ptr<platform::ui::UIImageView>& cancelView() const { return cancelView_; }
    const std::shared_ptr<platform::ui::UIImageView>& metersView() const { return metersView_; }

    // The buttons' actions: play or stop the preview (states 3, 5, 7 and 4), cancel, send.
    void toggleAction();
    void toggleCancel();
    void toggleSend();

private:
    // Which subviews a state shows (the control button with its label, the two halves,
    // the microphone with its meter), and whether the overlay itself is shown.
    struct VoicePanelShown {
        bool time = false, control = false, halves = false, microphone = false, cancelSign = false, status = false,
             overlay = false;
    };
    void build();
    void showSubviews(const VoicePanelShown& shown);
    void showPreview(bool playing);

    int64_t state_ = 0;
    int64_t voiceLength_ = 0;
    int64_t length_ = 0;
    std::weak_ptr<MISVoiceStatusViewDelegate> delegate_;
    std::shared_ptr<platform::ui::UIView> backdropView_;
    std::shared_ptr<platform::ui::UIView> panelView_;
    std::shared_ptr<platform::ui::UILabel> timeLabel_;
    std::shared_ptr<platform::ui::UILabel> controlLabel_;
    std::shared_ptr<platform::ui::UILabel> statusLabel_;
    std::shared_ptr<platform::ui::UIButton> controlButton_;
    std::shared_ptr<platform::ui::UIButton> cancelButton_;
    std::shared_ptr<platform::ui::UIButton> sendButton_;
    std::shared_ptr<platform::ui::UIImageView> modelView_;
    std::shared_ptr<platform::ui::UIImageView> cancelView_;
    std::shared_ptr<platform::ui::UIImageView> metersView_;
};
