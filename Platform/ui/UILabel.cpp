/*
 * Measures and wraps a label's text through TextMetrics, using the same font, line limit and break
 * mode for drawing and sizing. Setters that affect measurement invalidate the intrinsic size, so
 * layout can ask for it again. Highlight and shadow settings sit in an optional block allocated by
 * accents().
 */
#include "Platform/ui/UILabel.h"

#include <limits>

namespace platform::ui {

std::shared_ptr<UILabel> UILabel::create() { return ui::create<UILabel>(); }

std::shared_ptr<UILabel> UILabel::initWithFrame(const CGRect& frame) {
    auto l = create();
    l->setFrame(frame);
    return l;
}

void UILabel::initialize() { setDefaultUserInteraction(false); }

void UILabel::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    invalidateIntrinsicContentSize();
}

void UILabel::setFont(const UIFont& font) {
    font_ = font;
    invalidateIntrinsicContentSize();
}

void UILabel::setNumberOfLines(int n) {
    // Negative counts become 0, which means no line limit: -3 is stored as 0.
    numberOfLines_ = n < 0 ? 0 : n;
    invalidateIntrinsicContentSize();
}

void UILabel::setLineBreakMode(NSLineBreakMode m) {
    lineBreakMode_ = m;
    invalidateIntrinsicContentSize();
}

void UILabel::setPreferredMaxLayoutWidth(double w) {
    preferredMaxLayoutWidth_ = w;
    invalidateIntrinsicContentSize();
}

std::vector<std::string> UILabel::displayedLines() const {
    // The only measurement here that passes the real bounds, so height can limit the lines too.
    return TextMetrics::layout(text_, font_, bounds().size, numberOfLines_, lineBreakMode_).lines;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    // Width 0 or less: unbounded; the height never limits the lines asked for.
    return TextMetrics::layout(text_, font_, CGSize{size.width, 0}, numberOfLines_, lineBreakMode_).size;
}

CGSize UILabel::intrinsicContentSize() const {
    // The preferred width matters only when wrapping is possible: 200 with 0 lines measures at
    // 200, but with 1 line it passes 0, which is unbounded.
    double w = preferredMaxLayoutWidth_ > 0 && numberOfLines_ != 1 ? preferredMaxLayoutWidth_ : 0;
    return intrinsicContentSizeForWidth(w);
}

CGSize UILabel::intrinsicContentSizeForWidth(double width) const {
    // Empty text takes no space at all, without asking TextMetrics; sizeThatFits has no such
    // shortcut.
    if (text_.empty()) return CGSize{0, 0};
    return TextMetrics::layout(text_, font_, CGSize{width, 0}, numberOfLines_, lineBreakMode_).size;
}

void UILabel::describe(Description& d) const {
    d.kind = "label";
    d.leaf = true;
    if (text_.empty()) {
        // An empty label is marked omitted and gets no text in its description.
        d.omitted = true;
        return;
    }
    d.text = text_;
}

UILabel::Accents& UILabel::accents() {
    if (!accents_) accents_ = std::make_unique<Accents>();
    return *accents_;
}

namespace {
const std::optional<UIColor>& noLabelColor() {
    // Shared by both colour getters, which return references and so need an object that outlives
    // the call.
    static const std::optional<UIColor> none;
    return none;
}
} // namespace

const std::optional<UIColor>& UILabel::highlightedTextColor() const {
    return accents_ ? accents_->highlightedTextColor : noLabelColor();
}

void UILabel::setHighlightedTextColor(std::optional<UIColor> c) {
    // Clearing a colour on a label without the block allocates nothing; once the block exists, an
    // empty value must be written to remove the old colour.
    if (accents_ || c) accents().highlightedTextColor = std::move(c);
}

const std::optional<UIColor>& UILabel::shadowColor() const { return accents_ ? accents_->shadowColor : noLabelColor(); }

void UILabel::setShadowColor(std::optional<UIColor> c) {
    if (accents_ || c) accents().shadowColor = std::move(c);
}

void UILabel::setShadowOffset(CGSize offset) {
    // Setting (0, -1) on a plain label changes nothing, while an existing block takes it, which
    // restores the default.
    if (accents_ || offset != kDefaultShadowOffset) accents().shadowOffset = offset;
}

} // namespace platform::ui
