#pragma once
// A toggle under the text of a text-notice composer: a 30-point icon and a 90-point
// label side by side, centred together in a button half the screen wide, between two
// hairlines along its top and bottom edges.
#include "Platform/ui/UIButton.h"

#include <memory>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSendNoticeHeaderViewFooterButton : public platform::ui::UIButton {
public:
    static constexpr double kIconSide = 30;
    static constexpr double kLabelWidth = 90;
    static constexpr double kLabelGap = 5;

    static std::shared_ptr<MISSendNoticeHeaderViewFooterButton> create();
    void initialize() override;
    // Icon and label centred vertically; the hairlines follow the edges.
    void layoutSubviews() override;

    const std::shared_ptr<platform::ui::UIImageView>& iconImageView();
    const std::shared_ptr<platform::ui::UILabel>& itemLabel();

private:
    std::shared_ptr<platform::ui::UIImageView> iconImageView_;
    std::shared_ptr<platform::ui::UILabel> itemLabel_;
    std::shared_ptr<platform::ui::UIView> topLine_;
    std::shared_ptr<platform::ui::UIView> bottomLine_;
};
