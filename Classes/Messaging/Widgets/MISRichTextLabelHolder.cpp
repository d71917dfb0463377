/*
 * Creates the wrapped label during initialize, because the header's forwarding accessors use
 * label_ without checking that it exists.
 */
#include "Messaging/Widgets/MISRichTextLabelHolder.h"

#include "Platform/ui/Create.h"

using namespace platform::ui;

void MISRichTextLabelHolder::initialize() {
    UIView::initialize();
    label_ = RichTextLabel::create();
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setUserInteractionEnabled(true);
    label_->setDelegate(sharedAs<RichTextLabelDelegate>(this));
}
