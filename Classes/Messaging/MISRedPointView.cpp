/*
 * Builds the dot in two ways. The general factory adds a round child held by four constraints, two
 * for its size and two for its centre, and the auto-layout factory starts from that result. The
 * tab-bar factory needs no child and colours and rounds the view itself.
 */
#include "Messaging/MISRedPointView.h"

#include "Messaging/MISBadgeView.h"
#include "Platform/ui/NSLayoutConstraint.h"

using namespace platform::ui;

std::shared_ptr<MISRedPointView> MISRedPointView::create() {
    auto dot = platform::ui::create<MISRedPointView>();
    auto bg = UIView::create();
    // With the mask translated, the child would get extra constraints that conflict with the size
    // and centre set below.
    bg->setTranslatesAutoresizingMaskIntoConstraints(false);
    bg->setBackgroundColor(MISBadgeRedColor());
    // Half of the 10-point side, which turns the square into a circle; the two numbers must change
    // together.
    bg->layer().cornerRadius = 5;
    bg->setClipsToBounds(true);
    dot->addSubview(bg);
    const std::map<std::string, std::shared_ptr<UIView>> views{{"bgView", bg}};
    for (const char* format : {"H:[bgView(10)]", "V:[bgView(10)]"})
        NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    for (auto attribute : {NSLayoutAttribute::CenterX, NSLayoutAttribute::CenterY})
        NSLayoutConstraint::constraintWithItem(bg, attribute, NSLayoutRelation::Equal, dot, attribute, 1, 0)->setActive(true);
    dot->bgView_ = bg;
    return dot;
}

std::shared_ptr<MISRedPointView> MISRedPointView::autoLayoutRedPointView() {
    auto dot = create();
    dot->setTranslatesAutoresizingMaskIntoConstraints(false);
    return dot;
}

std::shared_ptr<MISRedPointView> MISRedPointView::initForTabBar() {
    auto dot = platform::ui::create<MISRedPointView>();
    dot->setBounds(CGRect{{0, 0}, {10, 10}});
    dot->setBackgroundColor(MISBadgeRedColor());
    dot->layer().cornerRadius = 5;
    dot->setClipsToBounds(true);
    return dot;
}

void MISRedPointView::initialize() {
    UIView::initialize();
    setHidden(true);
}
