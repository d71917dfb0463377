#pragma once
// The update notes ("更新说明"): one fixed text, read-only.
#include "Shell/MISViewController.h"

#include <memory>

namespace platform::ui {
class UITextView;
}

class MISUpdateDescribeViewController : public MISViewController {
public:
    // Title "更新说明".
    static std::shared_ptr<MISUpdateDescribeViewController> create();
    // The base's set-up; the text fills the view, 10 points in from each edge.
    void viewDidLoad() override;

    // Made on first use: light grey, black system 15, not editable, no scroll indicators,
    // always bouncing vertically, with the notes.
    std::shared_ptr<platform::ui::UITextView> textView();

private:
    std::shared_ptr<platform::ui::UITextView> textView_;
};
