#pragma once
// A piece of user text (a forum post or comment) with its web addresses and a leading
// mobile number as tappable links, marked up the same way as a chat bubble's text. A
// long press greys the label's background and is reported, so that the owner can offer
// copying; the grey goes with the next touch on the label or when the shared menu
// hides. An owner that folds a long text enables the mask, which then takes every tap
// on the label, links included, as a tap on the whole label.
#include "Core/Utils.h"
#include "Messaging/Widgets/MISRichTextLabelHolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UIGestureRecognizer;
} // namespace platform::ui

class MISContentLabel;

// Every call is optional.
class MISContentLabelDelegate {
public:
    virtual ~MISContentLabelDelegate() = default;
    // The mask was tapped.
    virtual void didClickedLabel(MISContentLabel& label) { (void)label; }
    // A long press began.
    virtual void didLongPressLabel(MISContentLabel& label) { (void)label; }
    // A link was tapped: its target, "URL:" or "TEL:" and the value.
    virtual void didSelectLinkWithURL(MISContentLabel& label, const std::string& url) { (void)label, (void)url; }
};

class MISContentLabel : public MISRichTextLabelHolder {
public:
    static std::shared_ptr<MISContentLabel> create();
    static std::shared_ptr<MISContentLabel> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;
    ~MISContentLabel() override;

    // The text as set, whole and without markup: what copying and the full text take.
    const std::string& text() const { return text_; }
    // Marks the text up for the label; the text already shown does nothing. The label
    // lays out and measures at most `shownUnits` UTF-16 units of it (Utils::shownTextOf),
    // its start then followed by the mark of the cut.
    void setText(const std::string& text, size_t shownUnits = Utils::kShownTextLength);
    // Whether the label shows only the start of the text.
    bool showsTextStart() const { return showsStart_; }

    std::shared_ptr<MISContentLabelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISContentLabelDelegate>& d) { delegate_ = d; }

    const std::shared_ptr<platform::ui::UIView>& bgView() const { return bgView_; }
    const std::shared_ptr<platform::ui::UIButton>& maskButton() const { return maskButton_; }

    // The size and number of lines of the text within the constraint (a side of 0: no limit).
    void getSize(platform::ui::CGSize* size, int64_t* lineCount, platform::ui::CGSize constrainedSize) const;

    bool enableMaskButton() const;
    void setEnableMaskButton(bool enabled);

    // Passed straight to the rich-text label.
    int numberOfLines() const { return label_->numberOfLines(); }
    void setNumberOfLines(int n) { label_->setNumberOfLines(n); }

    void layoutSubviews() override;
    void touchesBegan(const std::vector<platform::ui::UITouch>& touches) override;
    void doClicked();
    void longPressContent(platform::ui::UIGestureRecognizer& recognizer);
    void whenSharedMenuHiden();
    // The rich-text label's link taps.
    void didSelectLinkWithURL(platform::ui::RichTextLabel& label, const std::string& target) override;

private:
    std::string text_;
    bool hasText_ = false;
    size_t shownUnits_ = 0;
    bool showsStart_ = false;
    std::weak_ptr<MISContentLabelDelegate> delegate_;
    std::shared_ptr<platform::ui::UIView> bgView_;
    std::shared_ptr<platform::ui::UIButton> maskButton_;
};
