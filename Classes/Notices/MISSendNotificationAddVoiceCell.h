#pragma once
// The composer's add-voice row: a microphone icon and "添加语音". A tap on the row opens
// the voice recording overlay.
#include "Notices/MISNoticeBaseCell.h"

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSendNotificationAddVoiceCell : public MISNoticeBaseCell {
public:
    static std::shared_ptr<MISSendNotificationAddVoiceCell> create();
    void prepare() override;

    const std::shared_ptr<platform::ui::UILabel>& addVoiceLabel() const { return addVoiceLabel_; }
    const std::shared_ptr<platform::ui::UIImageView>& addVoiceImageView() const { return addVoiceImageView_; }

private:
    std::shared_ptr<platform::ui::UILabel> addVoiceLabel_;
    std::shared_ptr<platform::ui::UIImageView> addVoiceImageView_;
};
