#pragma once
// The one-page introduction to evaluations laid over the whole window: a panel with a
// title, three steps, three sample pictures and a line on the evaluation templates.
// Its close button is its one action and the only way to take it away; taps elsewhere
// on it do nothing, so the page under it is blocked meanwhile.
//
// The opener gives the frame of the page it covers and sets the dimmed background.
// Every part is made on first use and kept: a layout pass adds the parts that are not
// yet in place and lays them out, so repeated passes keep one set of them.
#include "Platform/ui/UIView.h"

#include <memory>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISEvaluationBriefView : public platform::ui::UIView {
public:
    static constexpr double kPanelWidth = 305;
    static constexpr double kPanelHeight = 400;

    static std::shared_ptr<MISEvaluationBriefView> initWithFrame(const platform::ui::CGRect& frame);

    // The panel, centred on the overlay's centre when it is made.
    std::shared_ptr<platform::ui::UIImageView> contentView();
    std::shared_ptr<platform::ui::UILabel> titleLabel();
    std::shared_ptr<platform::ui::UILabel> subTitleLabel();
    std::shared_ptr<platform::ui::UILabel> stepOneLabel();
    std::shared_ptr<platform::ui::UILabel> stepTwoLabel();
    std::shared_ptr<platform::ui::UIImageView> centerImageView();
    std::shared_ptr<platform::ui::UIImageView> leftImageView();
    std::shared_ptr<platform::ui::UIImageView> rightImageView();
    std::shared_ptr<platform::ui::UILabel> stepThreeLabel();
    std::shared_ptr<platform::ui::UILabel> extraOneLabel();
    std::shared_ptr<platform::ui::UILabel> extraTwoLabel();
    std::shared_ptr<platform::ui::UILabel> extraThreeLabel();
    std::shared_ptr<platform::ui::UIButton> closeBtn();

    void layoutSubviews() override;
    // Removes the overlay from the window.
    void closeBtnClicked();

private:
    void addViews();
    void layoutViews();

    std::shared_ptr<platform::ui::UIImageView> contentView_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_, subTitleLabel_, stepOneLabel_, stepTwoLabel_, stepThreeLabel_;
    std::shared_ptr<platform::ui::UILabel> extraOneLabel_, extraTwoLabel_, extraThreeLabel_;
    std::shared_ptr<platform::ui::UIImageView> centerImageView_, leftImageView_, rightImageView_;
    std::shared_ptr<platform::ui::UIButton> closeBtn_;
};
