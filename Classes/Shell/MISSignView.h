#pragma once
// The grey rounded bubble with a contact's signature beside the name in contact rows:
// at most two lines, the rest cut with "…"; hidden while the signature is empty.
#include "Platform/ui/UIView.h"

#include <memory>
#include <string>

namespace platform::ui {
class UILabel;
}

class MISSignView : public platform::ui::UIView {
public:
    static std::shared_ptr<MISSignView> create();
    // A new bubble for constraint layout.
    static std::shared_ptr<MISSignView> autoLayoutSignView();
    // Hidden; a grey background (RGB 247, radius 5) filling it, and the label 3 points
    // inside it on every side.
    void initialize() override;

    const std::string& text() const { return text_; }
    // A non-empty text shows the bubble with the text; an empty one hides it (the label
    // keeps what it showed).
    void setText(const std::string& text);
    const std::shared_ptr<platform::ui::UILabel>& label() const { return label_; }
    void setLabel(const std::shared_ptr<platform::ui::UILabel>& label) { label_ = label; }

private:
    std::string text_;
    std::shared_ptr<platform::ui::UILabel> label_;
};
