#pragma once
// A text label: measured with TextMetrics, laid out in its bounds.
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIView.h"

namespace platform::ui {

class UILabel : public UIView {
public:
    static std::shared_ptr<UILabel> create();
    static std::shared_ptr<UILabel> initWithFrame(const CGRect& frame);
    void initialize() override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& font);
    const std::optional<UIColor>& textColor() const { return textColor_; }
    void setTextColor(std::optional<UIColor> c) { textColor_ = std::move(c); }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a) { alignment_ = a; }
    // 0: any number of lines.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int n);
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode m);
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double w);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    const std::optional<UIColor>& highlightedTextColor() const;
    void setHighlightedTextColor(std::optional<UIColor> c);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjustsFontSizeToFitWidth_ = on; }
    // The text's shadow: drawn in this colour under the text, moved by the offset
    // (none without a colour). The platform's offset is (0, -1) until set.
    const std::optional<UIColor>& shadowColor() const;
    void setShadowColor(std::optional<UIColor> c);
    CGSize shadowOffset() const { return accents_ ? accents_->shadowOffset : kDefaultShadowOffset; }
    void setShadowOffset(CGSize offset);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    // The lines shown in the current bounds (wrapped, cut and truncated as drawn).
    std::vector<std::string> displayedLines() const;
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    // The intrinsic size when the label is `width` wide (multi-line labels in the solver).
    CGSize intrinsicContentSizeForWidth(double width) const;
    void describe(Description& d) const override;

private:
    std::string text_;
    UIFont font_ = UIFont::systemFontOfSize(17);
    std::optional<UIColor> textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Natural;
    int numberOfLines_ = 1;
    NSLineBreakMode lineBreakMode_ = NSLineBreakMode::ByTruncatingTail;
    double preferredMaxLayoutWidth_ = 0;
    bool highlighted_ = false;
    bool adjustsFontSizeToFitWidth_ = false;
    // The highlighted colour and the shadow, which few labels are given: made on the
    // first set.
    static constexpr CGSize kDefaultShadowOffset{0, -1};
    struct Accents {
        std::optional<UIColor> highlightedTextColor;
        std::optional<UIColor> shadowColor;
        CGSize shadowOffset = kDefaultShadowOffset;
    };
    std::unique_ptr<Accents> accents_;
    Accents& accents();
    bool enabled_ = true;
};

} // namespace platform::ui
