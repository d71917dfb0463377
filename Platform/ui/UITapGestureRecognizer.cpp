/*
 * Builds a tap recognizer with its action already added, leaving both required counts at one.
 */
#include "Platform/ui/UITapGestureRecognizer.h"

namespace platform::ui {

std::shared_ptr<UITapGestureRecognizer> UITapGestureRecognizer::initWithTarget(Action action) {
    auto r = std::make_shared<UITapGestureRecognizer>();
    r->addTarget(std::move(action));
    return r;
}

} // namespace platform::ui
