#pragma once
// A view that shows its text through a rich-text label of its own and passes the label's
// looks straight through: a chat bubble's text, a forum text and a forum comment line.
// The label is made clear and taking touches, reporting its link taps to this view; the
// view adds it where it wants it among its layers.
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/UIView.h"

#include <memory>
#include <optional>

class MISRichTextLabelHolder : public platform::ui::UIView, public platform::ui::RichTextLabelDelegate {
public:
    void initialize() override;

    const std::shared_ptr<platform::ui::RichTextLabel>& label() const { return label_; }

    const platform::ui::UIFont& font() const { return label_->font(); }
    void setFont(const platform::ui::UIFont& f) { label_->setFont(f); }
    const std::optional<platform::ui::UIColor>& textColor() const { return label_->textColor(); }
    void setTextColor(std::optional<platform::ui::UIColor> c) { label_->setTextColor(std::move(c)); }
    platform::ui::NSTextAlignment textAlignment() const { return label_->textAlignment(); }
    void setTextAlignment(platform::ui::NSTextAlignment a) { label_->setTextAlignment(a); }
    platform::ui::NSLineBreakMode lineBreakMode() const { return label_->lineBreakMode(); }
    void setLineBreakMode(platform::ui::NSLineBreakMode m) { label_->setLineBreakMode(m); }
    double lineSpacing() const { return label_->lineSpacing(); }
    void setLineSpacing(double s) { label_->setLineSpacing(s); }

protected:
    std::shared_ptr<platform::ui::RichTextLabel> label_;
};
