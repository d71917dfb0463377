/*
 * Turns plain text into link markup for an inner rich-text label, and passes that label's touches
 * on to a weakly held delegate. Setting a text stores it whole, while the label gets markup built
 * from a possibly shortened copy. The inner label fills this view, and its frame is renewed on
 * each layout pass.
 */
#include "Messaging/Chat/MISMessageLable.h"

#include "Core/Utils.h"

#include "Platform/ui/UILongPressGestureRecognizer.h"

std::shared_ptr<MISMessageLable> MISMessageLable::create() { return initWithFrame(platform::ui::CGRect{}); }

std::shared_ptr<MISMessageLable> MISMessageLable::initWithFrame(const platform::ui::CGRect& frame) {
    auto v = platform::ui::create<MISMessageLable>();
    v->setFrame(frame);
    v->label_->setFrame(platform::ui::CGRect{{0, 0}, frame.size});
    return v;
}

void MISMessageLable::initialize() {
    MISRichTextLabelHolder::initialize();
    label_->setLineSpacing(3);
    addSubview(label_);
    // The recognizer belongs to the label, which this view owns; a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<MISMessageLable> weak = std::static_pointer_cast<MISMessageLable>(shared_from_this());
    label_->addGestureRecognizer(platform::ui::UILongPressGestureRecognizer::initWithTarget(
        [weak](platform::ui::UIGestureRecognizer& g) {
            if (auto self = weak.lock()) self->longPressContent(g);
        }));
}

std::string MISMessageLable::markupForText(const std::string& text, size_t maxUnits) {
    // Only the start of a long text is searched for links and laid out; the mark of the
    // cut goes after the links are found, so that no address runs on into it.
    const Utils::ShownText shown = Utils::shownTextOf(text, maxUnits);
    // Escaping comes first: run after the links are marked up, it would also escape the brackets
    // of the anchors.
    std::string marked = Utils::escapeStringWithString(shown.text);
    marked = Utils::stringFromText(marked, "<a href=URL:%@>%@</a>", Utils::regexHttpFromText(marked));
    marked = Utils::stringFromText(marked, "<a href=TEL:%@>%@</a>", Utils::regexPhoneNumberFromText(marked));
    if (shown.isCut) marked += Utils::kShownTextCutMark;
    return marked;
}

std::optional<MISMessageLable::LinkTarget> MISMessageLable::linkTarget(const std::string& target) {
    const size_t colon = target.find(':');
    // "TEL:" alone has 4 characters and gives none; "TEL:123" gives "TEL" and "123". A later colon
    // stays in the value.
    if (target.size() <= 4 || colon == std::string::npos) return std::nullopt;
    return LinkTarget{target.substr(0, colon), target.substr(colon + 1)};
}

void MISMessageLable::setText(const std::string& text) {
    // The flag lets a first empty text through, which would otherwise equal the initial text_ and
    // be skipped.
    if (hasText_ && text == text_) return;
    hasText_ = true;
    text_ = text;
    label_->setText(markupForText(text));
}

// Either out pointer may be null when the caller does not need that value.
void MISMessageLable::getSize(platform::ui::CGSize* size, int64_t* lineCount,
                              platform::ui::CGSize constrainedSize) const {
    const auto m = label_->measure(constrainedSize);
    if (size) *size = m.size;
    if (lineCount) *lineCount = static_cast<int64_t>(m.lineCount);
}

void MISMessageLable::layoutSubviews() {
    UIView::layoutSubviews();
    label_->setFrame(bounds());
}

void MISMessageLable::longPressContent(platform::ui::UIGestureRecognizer& recognizer) {
    // A long press reports further states as the finger moves and lifts; taking just the first
    // gives one call per press.
    if (recognizer.state() != platform::ui::UIGestureRecognizerState::Began) return;
    if (auto d = delegate()) d->didLongPressLabel(*this);
}

void MISMessageLable::didSelectLinkWithURL(platform::ui::RichTextLabel&, const std::string& target) {
    if (auto d = delegate()) d->didSelectLinkWithURL(*this, target);
}
