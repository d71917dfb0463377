/*
 * Shows a fixed text in a read-only text view that fills the page. Loading the view asks
 * textView() for the text view, which makes it on the first call and returns the same one
 * afterwards, so the view added and the view constrained are one object.
 */
#include "Shell/Settings/MISUpdateDescribeViewController.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UITextView.h"
#include "Shell/UIView+AutoLayout.h"

using namespace platform::ui;

std::shared_ptr<MISUpdateDescribeViewController> MISUpdateDescribeViewController::create() {
    auto page = platform::ui::create<MISUpdateDescribeViewController>();
    page->setTitle("更新说明");
    return page;
}

void MISUpdateDescribeViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    // The text view must be in the hierarchy before the constraints are added, because they relate
    // it to its parent.
    view()->addSubview(textView());
    const std::map<std::string, std::shared_ptr<UIView>> views{{"textView", textView()}};
    for (const char* format : {"H:|-10-[textView]-10-|", "V:|-10-[textView]-10-|"})
        view()->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

std::shared_ptr<UITextView> MISUpdateDescribeViewController::textView() {
    if (!textView_) {
        auto text = AutoLayout::autoLayoutTextView();
        text->setBackgroundColor(UIColor::rgb(247, 247, 247));
        text->setOpaque(true);
        text->setFont(UIFont::systemFontOfSize(15));
        text->setTextColor(UIColor::blackColor());
        text->setEditable(false);
        text->setShowsVerticalScrollIndicator(false);
        text->setShowsHorizontalScrollIndicator(false);
        // Lets the page be dragged even when the text is shorter than the view.
        text->setAlwaysBounceVertical(true);
        text->setText("栖枫园老师版3.0.1版本更新：\n\n1.增加优拣（商城）功能；\n\n2.部分功能优化；");
        textView_ = text;
    }
    return textView_;
}
