/*
 * Builds a long-press recognizer that already holds its first action and starts with the header's
 * default settings.
 */
#include "Platform/ui/UILongPressGestureRecognizer.h"

namespace platform::ui {

std::shared_ptr<UILongPressGestureRecognizer> UILongPressGestureRecognizer::initWithTarget(Action action) {
    auto r = std::make_shared<UILongPressGestureRecognizer>();
    r->addTarget(std::move(action));
    return r;
}

} // namespace platform::ui
