#pragma once
// The location disclaimer "免责声明", presented as the first page of a stack of its own.
// The text fills the page above the toggle "下次不再显示" and the accept button "好的，我
// 知道了". Accepting closes the stack and then runs the block; the cancel item of the
// stack's first page closes it without running anything. The toggle's state is kept at
// once in the user defaults ("isHidenSafeStatement"), so the callers skip this page
// from then on.
#include "Shell/MISViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UITextView;
} // namespace platform::ui

class MISSafeStatementController : public MISViewController {
public:
    // Title "免责声明".
    static std::shared_ptr<MISSafeStatementController> create();
    // The five paragraphs of the disclaimer, two newlines between paragraphs.
    static std::string statementText();

    // The base screen's set-up, then the text, the toggle and the button, laid out with
    // visual-format constraints.
    void viewDidLoad() override;
    // Dismisses the presented stack (animated), then runs the block when one is set.
    void goNext();
    // Flips the toggle's selected state and stores it as isHidenSafeStatement.
    void hidenNextWithButton(platform::ui::UIButton& button);

    const std::function<void()>& block() const { return block_; }
    void setBlock(std::function<void()> block) { block_ = std::move(block); }

    // Made when the view loads.
    const std::shared_ptr<platform::ui::UITextView>& textView() const { return textView_; }
    const std::shared_ptr<platform::ui::UIButton>& nextButton() const { return nextButton_; }
    const std::shared_ptr<platform::ui::UIButton>& hidenNextButton() const { return hidenNextButton_; }

private:
    std::function<void()> block_;
    std::shared_ptr<platform::ui::UITextView> textView_;
    std::shared_ptr<platform::ui::UIButton> nextButton_;
    std::shared_ptr<platform::ui::UIButton> hidenNextButton_;
};
