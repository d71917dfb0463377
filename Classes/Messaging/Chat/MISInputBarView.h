#pragma once
// The 40-point input bar under a chat or a comment list. Type 1 (chat): a voice /
// keyboard toggle, a "+" button, the growing text field and, over the field in voice
// mode, a hold-to-record button (hidden at first). Type 2 (comment): only the field.
// Any other type: an empty bar. The bar only builds and places its controls; its owner
// wires every button and the field's delegate.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>

namespace platform::ui {
class GrowingTextView;
class UIButton;
class UIImageView;
} // namespace platform::ui

class MISInputBarView : public platform::ui::UIView {
public:
    // Frame (0, 0, W, 40).
    static std::shared_ptr<MISInputBarView> initWithType(uint64_t type);

    uint64_t type() const { return type_; }
    std::shared_ptr<platform::ui::GrowingTextView> textView();
    std::shared_ptr<platform::ui::UIImageView> entryImageView();
    // Made on first access whatever the type (a comment bar's stay out of the bar).
    std::shared_ptr<platform::ui::UIButton> leftOperButton();
    std::shared_ptr<platform::ui::UIButton> rightOperButton();
    std::shared_ptr<platform::ui::UIButton> voiceInputButton();

private:
    void buildChatForm();
    void buildCommentForm();
    // The grey background across the bar.
    void addBackground();
    // The field background and the clipping holder of the text view at fieldX, W − inset
    // wide; the text view inside it.
    void addField(double fieldX, double inset);

    uint64_t type_ = 0;
    std::shared_ptr<platform::ui::GrowingTextView> textView_;
    std::shared_ptr<platform::ui::UIImageView> entryImageView_;
    std::shared_ptr<platform::ui::UIButton> leftOperButton_;
    std::shared_ptr<platform::ui::UIButton> rightOperButton_;
    std::shared_ptr<platform::ui::UIButton> voiceInputButton_;
};
