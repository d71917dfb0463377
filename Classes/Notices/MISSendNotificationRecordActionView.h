#pragma once
// The composer's push-to-talk panel, over the whole screen: holding the record button
// records through the shared recorder, the time label shows the length, a release on
// the button finishes the take and the side button (cancel, or finish once a take is
// held) hands the take's file and length to the owner's block and closes the panel.
// A release off the button, a new press or closing the panel drops the take under way.
// The owner makes a new panel for each use; after hide it leaves the window.
#include "Media/Audio/QXAudioRecorder.h"

#include "Platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform::ui {
class UIButton;
class UILabel;
} // namespace platform::ui

class MISSendNotificationRecordActionView : public platform::ui::UIView, public QXAudioRecorderDelegate {
public:
    // Nothing to hand back (the side button cancels) / a finished take is held.
    static constexpr uint64_t kActionCancel = 1;
    static constexpr uint64_t kActionFinish = 2;

    static std::shared_ptr<MISSendNotificationRecordActionView> create();
    void initialize() override;

    std::function<void(const std::string& filePath, int64_t length)> finishBlock;

    // Onto the app's window when on none; a hidden panel is reset and faded in over 0.25 s.
    void show();
    // Drops the recorder's work for the panel, then fades it out over 0.25 s and takes it
    // off the window.
    void hide();

    uint64_t action() const { return action_; }
    // Stores the value; 2 shows the finish picture on the side button, 1 the cancel one.
    void setAction(uint64_t action);
    const std::string& filePath() const { return filePath_; }
    int64_t voiceLength() const { return voiceLength_; }

    const std::shared_ptr<platform::ui::UILabel>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<platform::ui::UIButton>& toggleBtn() const { return toggleBtn_; }
    const std::shared_ptr<platform::ui::UIButton>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<platform::ui::UIView>& footerBgView() const { return footerBgView_; }
    const std::shared_ptr<platform::ui::UILabel>& voiceMarkedL() const { return voiceMarkedL_; }

    // The record button's touch down, up inside and up outside; the side button's tap.
    // A finished take dropped by a new press, or closed with no block to take it, has
    // its file deleted.
    void toggleStartRecord();
    void toggleStopRecord();
    void toggleCancelRecord();
    void finishAndHide();
    // No take: empty path, length 0, empty time label, action 1.
    void reset();
    // Deletes the finished take's file (nothing without a finished take).
    void discardTake();

    // QXAudioRecorderDelegate
    void didRecordingWithLength(double length) override;
    void didRecordFinishedWithFilePath(const std::string& path, int64_t length) override;

private:
    std::shared_ptr<platform::ui::UILabel> timeLabel_;
    std::shared_ptr<platform::ui::UIButton> toggleBtn_;
    std::shared_ptr<platform::ui::UIButton> cancelBtn_;
    std::shared_ptr<platform::ui::UIView> footerBgView_;
    std::shared_ptr<platform::ui::UILabel> voiceMarkedL_;
    uint64_t action_ = kActionCancel;
    std::string filePath_;
    int64_t voiceLength_ = 0;
};
