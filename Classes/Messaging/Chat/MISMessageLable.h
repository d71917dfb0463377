#pragma once
// The text of a text or flower bubble: the user's text with its web addresses and a
// mobile number at its start as links, shown by a rich-text label. The user's own "<"
// and ">" are escaped before the links are marked up, so typed text never acts as
// markup; the label shows them as typed. Reports long presses and link taps (the link's
// target, "URL:" or "TEL:" and the value) to its delegate, and measures the text for
// the bubble's layout.
#include "Core/Utils.h"
#include "Messaging/Widgets/MISRichTextLabelHolder.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class UIGestureRecognizer;
}

class MISMessageLable;

class MISMessageLableDelegate {
public:
    virtual ~MISMessageLableDelegate() = default;
    virtual void didLongPressLabel(MISMessageLable& label) { (void)label; }
    virtual void didSelectLinkWithURL(MISMessageLable& label, const std::string& url) { (void)label, (void)url; }
};

class MISMessageLable : public MISRichTextLabelHolder {
public:
    static std::shared_ptr<MISMessageLable> create();
    static std::shared_ptr<MISMessageLable> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    // The plain text last given, whole.
    const std::string& text() const { return text_; }
    // Rebuilds the label's content when the text differs from the one shown.
    void setText(const std::string& text);

    std::shared_ptr<MISMessageLableDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISMessageLableDelegate>& d) { delegate_ = d; }

    // The size and number of lines the content takes within the constraint.
    void getSize(platform::ui::CGSize* size, int64_t* lineCount, platform::ui::CGSize constrainedSize) const;

    int numberOfLines() const { return label_->numberOfLines(); }
    void setNumberOfLines(int n) { label_->setNumberOfLines(n); }

    void layoutSubviews() override;
    void longPressContent(platform::ui::UIGestureRecognizer& recognizer);
    // The rich-text label's link taps.
    void didSelectLinkWithURL(platform::ui::RichTextLabel& label, const std::string& target) override;

    // The markup given to the rich-text label for a text: escaped, then its web
    // addresses and a mobile number at its start wrapped as links. A text longer than a
    // screen shows (`maxUnits`, Utils::shownTextOf) gives its start and the mark of the cut.
    static std::string markupForText(const std::string& text, size_t maxUnits = Utils::kShownTextLength);
    // A tapped link's target split at its first ":" into the kind ("URL", "TEL") and the
    // value; none for a target of 4 characters or fewer or without ":".
    struct LinkTarget {
        std::string kind, value;
    };
    static std::optional<LinkTarget> linkTarget(const std::string& target);

private:
    std::string text_;
    bool hasText_ = false;
    std::weak_ptr<MISMessageLableDelegate> delegate_;
};
