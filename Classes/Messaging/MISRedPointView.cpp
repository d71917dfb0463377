#include "Messaging/MISRedPointView.h"

#include <algorithm>

using namespace platform::ui;

std::shared_ptr<MISRedPointView> MISRedPointView::autoLayoutRedPointView() {
    auto dot = platform::ui::create<MISRedPointView>();
    dot->setTranslatesAutoresizingMaskIntoConstraints(false);
    return dot;
}

void MISRedPointView::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::redColor());
    setClipsToBounds(true);
}

void MISRedPointView::layoutSubviews() {
    UIView::layoutSubviews();
    layer().cornerRadius = std::min(bounds().width(), bounds().height()) / 2;
}
