/*
 * Keeps a button's looks per state and shows those of the current state through a title label and
 * an image view made on demand. Setters write into the looks and call stateDidChange, which
 * resolves the current values, hands them to the subviews and asks for layout. layoutSubviews then
 * places image and title as one group inside the content insets. Measuring and layout read the
 * same lookups and font, so the two agree on the sizes.
 */
#include "Platform/ui/UIButton.h"

#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    auto b = ui::create<UIButton>();
    b->type_ = type;
    if (type == UIButtonType::ContactAdd) b->setTitle(std::string("+"), UIControlStateNormal);
    return b;
}

std::shared_ptr<UIButton> UIButton::create() { return buttonWithType(UIButtonType::Custom); }

std::shared_ptr<UIButton> UIButton::initWithFrame(const CGRect& frame) {
    auto b = create();
    b->setFrame(frame);
    return b;
}

UIButton::StateLooks& UIButton::looks() {
    if (!looks_) looks_ = std::make_unique<StateLooks>();
    return *looks_;
}

const UIButton::StateLooks& UIButton::looksOrNone() const {
    // One shared empty set serves each button without looks, so reading never allocates.
    static const StateLooks none;
    return looks_ ? *looks_ : none;
}

template <class T>
T UIButton::lookup(const std::map<unsigned, T>& m, unsigned state, T none) {
    // The order is the exact state, then selected, then normal: selected and highlighted together
    // use the selected entry when they have none of their own. A null entry counts as missing in
    // the first two steps, so setting nullopt for a state brings its fallback back. An empty
    // string is still a value and stops the search.
    if (auto it = m.find(state); it != m.end() && it->second) return it->second;
    if (state & UIControlStateSelected)
        if (auto it = m.find(UIControlStateSelected); it != m.end() && it->second) return it->second;
    if (auto it = m.find(UIControlStateNormal); it != m.end()) return it->second;
    return none;
}

void UIButton::setTitle(const std::optional<std::string>& title, unsigned state) {
    looks().titles[state] = title;
    stateDidChange();
    invalidateIntrinsicContentSize();
}

std::optional<std::string> UIButton::titleForState(unsigned state) const {
    return lookup<std::optional<std::string>>(looksOrNone().titles, state, std::nullopt);
}

void UIButton::setTitleColor(const std::optional<UIColor>& color, unsigned state) {
    looks().titleColors[state] = color;
    stateDidChange();
}

std::optional<UIColor> UIButton::titleColorForState(unsigned state) const {
    auto c = lookup<std::optional<UIColor>>(looksOrNone().titleColors, state, std::nullopt);
    if (c) return c;
    // Custom buttons fall back to white and ignore tints, which is why the two tint and superview
    // hooks below skip them.
    if (type_ == UIButtonType::Custom) return UIColor::whiteColor();
    // The nearest tint of the button or the views it lies in, else the system's blue.
    for (const UIView* v = this; v; v = v->superview().get())
        if (const auto& tint = v->tintColor()) return tint;
    return UIColor::colorWithRed(0, 122 / 255.0, 1);
}

void UIButton::didMoveToSuperview() {
    UIControl::didMoveToSuperview();
    if (type_ != UIButtonType::Custom) stateDidChange();
}

void UIButton::tintColorDidChange() {
    UIControl::tintColorDidChange();
    if (type_ != UIButtonType::Custom) stateDidChange();
}

void UIButton::setTitleShadowColor(const std::optional<UIColor>& color, unsigned state) {
    looks().titleShadowColors[state] = color;
    stateDidChange();
}

std::optional<UIColor> UIButton::titleShadowColorForState(unsigned state) const {
    return lookup<std::optional<UIColor>>(looksOrNone().titleShadowColors, state, std::nullopt);
}

void UIButton::setImage(const std::shared_ptr<UIImage>& image, unsigned state) {
    looks().images[state] = image;
    stateDidChange();
    invalidateIntrinsicContentSize();
}

std::shared_ptr<UIImage> UIButton::imageForState(unsigned state) const {
    return lookup<std::shared_ptr<UIImage>>(looksOrNone().images, state, nullptr);
}

void UIButton::setBackgroundImage(const std::shared_ptr<UIImage>& image, unsigned state) {
    looks().backgrounds[state] = image;
    stateDidChange();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(unsigned state) const {
    return lookup<std::shared_ptr<UIImage>>(looksOrNone().backgrounds, state, nullptr);
}

std::string UIButton::currentTitle() const { return titleForState(state()).value_or(""); }
std::optional<UIColor> UIButton::currentTitleColor() const { return titleColorForState(state()); }
std::optional<UIColor> UIButton::currentTitleShadowColor() const { return titleShadowColorForState(state()); }
std::shared_ptr<UIImage> UIButton::currentImage() const { return imageForState(state()); }
std::shared_ptr<UIImage> UIButton::currentBackgroundImage() const { return backgroundImageForState(state()); }

std::shared_ptr<UILabel> UIButton::titleLabel() {
    if (!titleLabel_) {
        // The member is set before stateDidChange runs, so the nested call finds the label and
        // does not try to make it again.
        titleLabel_ = UILabel::create();
        titleLabel_->setFont(UIFont::systemFontOfSize(15));
        titleLabel_->setTextAlignment(NSTextAlignment::Center);
        addSubview(titleLabel_);
        stateDidChange();
    }
    return titleLabel_;
}

std::shared_ptr<UIImageView> UIButton::imageView() {
    if (!imageView_) {
        imageView_ = UIImageView::create();
        // At index 0 the picture lies beneath the title label, whichever of the two was made
        // first.
        insertSubview(imageView_, 0);
        stateDidChange();
    }
    return imageView_;
}

void UIButton::setContentEdgeInsets(UIEdgeInsets i) {
    // Zero insets on a button without looks change nothing, so no looks are made for them. Once
    // looks exist, zero must be written to clear earlier insets.
    if (looks_ || i != UIEdgeInsets{}) looks().contentEdgeInsets = i;
    invalidateIntrinsicContentSize();
}
void UIButton::setTitleEdgeInsets(UIEdgeInsets i) {
    if (looks_ || i != UIEdgeInsets{}) looks().titleEdgeInsets = i;
    // Title and image insets play no part in intrinsicContentSize, so a new layout is enough.
    setNeedsLayout();
}
void UIButton::setImageEdgeInsets(UIEdgeInsets i) {
    if (looks_ || i != UIEdgeInsets{}) looks().imageEdgeInsets = i;
    setNeedsLayout();
}

// Reads the label's font without making the label, as measuring is const. The default must match
// the one titleLabel() sets, or a button would measure differently once its label exists.
UIFont UIButton::titleFont() const { return titleLabel_ ? titleLabel_->font() : UIFont::systemFontOfSize(15); }

void UIButton::stateDidChange() {
    const std::string title = currentTitle();
    if (!title.empty() && !titleLabel_) {
        titleLabel(); // makes it, which calls back here
        // The nested call has already done the whole update, image included.
        return;
    }
    // An existing label is kept when the title becomes empty; it is only given the empty text.
    if (titleLabel_) {
        titleLabel_->setText(title);
        titleLabel_->setTextColor(currentTitleColor());
        // While no state has a shadow colour the label is left alone, so a colour set directly on
        // it survives state changes.
        if (looks_ && !looks_->titleShadowColors.empty()) titleLabel_->setShadowColor(currentTitleShadowColor());
    }
    auto image = currentImage();
    if (image && !imageView_) {
        imageView();
        return;
    }
    if (imageView_) imageView_->setImage(image);
    setNeedsLayout();
}

CGSize UIButton::intrinsicContentSize() const {
    const std::string title = currentTitle();
    CGSize t = title.empty() ? CGSize{} : TextMetrics::sizeWithFont(title, titleFont());
    auto img = currentImage();
    CGSize i = img ? img->size() : CGSize{};
    // The background picture gives the size only when there is neither title nor image; otherwise
    // it is left out of the measure.
    if (title.empty() && !img)
        if (auto bg = currentBackgroundImage()) i = bg->size();
    const UIEdgeInsets& content = looksOrNone().contentEdgeInsets;
    double w = t.width + i.width + content.left + content.right;
    // The height is never less than a text line plus 12, even without a title: a line height of 18
    // gives 30, and a 44-high image raises it to 44, before insets.
    double h = std::max(titleFont().lineHeight() + 12, i.height) + content.top + content.bottom;
    return CGSize{w, h};
}

CGSize UIButton::sizeThatFits(CGSize) const { return intrinsicContentSize(); }

void UIButton::layoutSubviews() {
    const UIEdgeInsets& ti = looksOrNone().titleEdgeInsets;
    const UIEdgeInsets& ii = looksOrNone().imageEdgeInsets;
    CGRect content = UIEdgeInsetsInsetRect(bounds(), looksOrNone().contentEdgeInsets);
    const std::string title = currentTitle();
    CGSize t = title.empty() || !titleLabel_ ? CGSize{} : TextMetrics::sizeWithFont(title, titleFont());
    // Text or picture without its subview takes no room here.
    auto img = currentImage();
    CGSize i = img && imageView_ ? img->size() : CGSize{};
    // The title keeps to the room its insets leave beside the image.
    t.width = std::max(0.0, std::min(t.width, content.width() - i.width - ti.left - ti.right));
    // Image then title as a group, placed by the horizontal alignment (centred unless
    // left or right), each centred vertically.
    const auto alignment = contentHorizontalAlignment();
    // In a content width of 100 starting at 0, a 20-wide image and a 40-wide title make 60, so the
    // group starts at 20 and the title at 40. Capping the total at the content width keeps a group
    // that is too wide starting at the left edge.
    double total = std::min(content.width(), t.width + i.width);
    double x = content.midX() - total / 2;
    if (alignment == UIControlContentHorizontalAlignment::Left)
        x = content.minX();
    else if (alignment == UIControlContentHorizontalAlignment::Right)
        x = content.maxX() - total;
    // An element's insets move it within its place as they move the edges of the room it
    // is aligned in: a centred element by half of each difference of opposite insets, an
    // element aligned to an edge by that edge's inset. Its size stays (stacking a title
    // under its picture with negative insets, as the chat's add pad does, relies on it).
    auto moved = [alignment](CGRect r, const UIEdgeInsets& in) {
        // Centred with left 10 and right 0, the element moves right by 5; aligned left it moves by
        // the full 10.
        double dx = (in.left - in.right) / 2;
        if (alignment == UIControlContentHorizontalAlignment::Left) dx = in.left;
        else if (alignment == UIControlContentHorizontalAlignment::Right) dx = -in.right;
        r.origin.x += dx;
        r.origin.y += (in.top - in.bottom) / 2;
        return r;
    };
    if (imageView_) imageView_->setFrame(moved(CGRect{{x, content.midY() - i.height / 2}, i}, ii));
    if (titleLabel_) {
        // Negative title insets can widen the room allowed above, so the width is cut again at the
        // content's right edge. With content 100, image 20 and a left inset of -30, a long title
        // is first allowed 110 and then cut to 80.
        double tw = std::max(0.0, std::min(t.width, content.maxX() - (x + i.width)));
        titleLabel_->setFrame(moved(CGRect{{x + i.width, content.midY() - t.height / 2}, {tw, t.height}}, ti));
    }
}

void UIButton::describe(Description& d) const {
    d.kind = "button";
    d.leaf = true;
    std::string title = currentTitle();
    if (!title.empty()) d.text = title;
    if (!isEnabled()) d.flags.push_back("disabled");
    if (isSelected()) d.flags.push_back("selected");
    auto img = currentImage();
    // A button drawn only by its background is described by that picture's name.
    if (!img) img = currentBackgroundImage();
    if (img) d.extras.emplace_back("image", img->displayName());
}

} // namespace platform::ui
