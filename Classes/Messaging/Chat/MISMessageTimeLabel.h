#pragma once
// The grey rounded tag above a chat bubble that shows the message's time as relative
// time. Its width follows the text (text width + 10) whenever the date is set or the
// shared 5 s refresh rewrites the text, and it stays centred on the screen.
#include "Messaging/MISAutoRefreshTimeLabel.h"

#include "Platform/ui/UIView.h"

#include <memory>
#include <optional>

class MISMessageTimeLabel : public platform::ui::UIView {
public:
    static std::shared_ptr<MISMessageTimeLabel> create();
    static std::shared_ptr<MISMessageTimeLabel> initWithFrame(const platform::ui::CGRect& frame);
    ~MISMessageTimeLabel() override;
    void initialize() override;

    std::shared_ptr<MISAutoRefreshTimeLabel> label() const { return label_; }
    // None is ignored: the date and the width stay.
    void setDate(std::optional<platform::Date> date);
    std::optional<platform::Date> date() const { return label_->date(); }

    // Width = the text's width in its font (height 20) + 10; centred at half the screen.
    void updateDate();
    void layoutSubviews() override;

private:
    std::shared_ptr<MISAutoRefreshTimeLabel> label_;
};
