#pragma once
// One comment of a forum topic as a line of rich text: the names and the text with their
// links. A touch greys the line; when it ends the line reports the tap a tenth of a
// second later (a second tap within that time reports once) and clears. A long press
// greys the line until the shared menu hides. A link tap reports the link alone: the
// tap still pending is dropped, so a link never also opens the comment's own choices.
#include "Messaging/Widgets/MISRichTextLabelHolder.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIGestureRecognizer;
}

class MISComment;
class MISCommentLabel;

// Every call is optional.
class MISCommentLabelDelegate {
public:
    virtual ~MISCommentLabelDelegate() = default;
    virtual void didClickedLabel(MISCommentLabel& label) { (void)label; }
    virtual void didLongPressLabel(MISCommentLabel& label) { (void)label; }
    // The tapped link's target, kind ":" value.
    virtual void didSelectLinkWithURL(MISCommentLabel& label, const std::string& url) { (void)label, (void)url; }
};

class MISCommentLabel : public MISRichTextLabelHolder {
public:
    static std::shared_ptr<MISCommentLabel> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;
    ~MISCommentLabel() override;

    // Hands the markup to the label and takes the label's height for its text + 2.5,
    // keeping its origin and width.
    void setText(const std::string& markup);

    const std::shared_ptr<platform::ui::UIView>& bgView() const { return bgView_; }

    // The comment shown.
    std::shared_ptr<MISComment> obj;

    std::shared_ptr<MISCommentLabelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISCommentLabelDelegate>& d) { delegate_ = d; }
    // The inner label's own delegate (the line by default).
    std::shared_ptr<platform::ui::RichTextLabelDelegate> labelDelegate() const { return label_->delegate(); }
    void setLabelDelegate(const std::shared_ptr<platform::ui::RichTextLabelDelegate>& d) { label_->setDelegate(d); }

    void layoutSubviews() override;
    void touchesBegan(const std::vector<platform::ui::UITouch>& touches) override;
    void touchesEnded(const std::vector<platform::ui::UITouch>& touches) override;
    void touchesCancelled(const std::vector<platform::ui::UITouch>& touches) override;
    void longPressContent(platform::ui::UIGestureRecognizer& recognizer);
    void whenSharedMenuHiden();
    void didSelectLinkWithURL(platform::ui::RichTextLabel& label, const std::string& target) override;

private:
    // The delayed end of a tap: clear, then the report.
    void reportTap();

    std::weak_ptr<MISCommentLabelDelegate> delegate_;
    std::shared_ptr<platform::ui::UIView> bgView_;
};
