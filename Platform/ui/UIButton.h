#pragma once
// A button: title, title colour, title shadow colour, image and background image per
// state (a missing state falls back to normal); the title label and image view are made
// on first use. The title label's shadow colour follows the state once a shadow colour
// is set for any state; its shadow offset is the label's own.
#include "Platform/ui/UIControl.h"
#include "Platform/ui/UIFont.h"

#include <map>
#include <optional>
#include <string>

namespace platform::ui {

class UIImage;
class UILabel;
class UIImageView;

enum class UIButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class UIButton : public UIControl {
public:
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
    static std::shared_ptr<UIButton> create(); // custom
    static std::shared_ptr<UIButton> initWithFrame(const CGRect& frame);

    UIButtonType buttonType() const { return type_; }

    void setTitle(const std::optional<std::string>& title, unsigned state);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(const std::optional<UIColor>& color, unsigned state);
    std::optional<UIColor> titleColorForState(unsigned state) const;
    void setTitleShadowColor(const std::optional<UIColor>& color, unsigned state);
    std::optional<UIColor> titleShadowColorForState(unsigned state) const;
    void setImage(const std::shared_ptr<UIImage>& image, unsigned state);
    std::shared_ptr<UIImage> imageForState(unsigned state) const;
    void setBackgroundImage(const std::shared_ptr<UIImage>& image, unsigned state);
    std::shared_ptr<UIImage> backgroundImageForState(unsigned state) const;

    // For the current state.
    std::string currentTitle() const;
    std::optional<UIColor> currentTitleColor() const;
    std::optional<UIColor> currentTitleShadowColor() const;
    std::shared_ptr<UIImage> currentImage() const;
    std::shared_ptr<UIImage> currentBackgroundImage() const;

    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UIImageView> imageView();

    UIEdgeInsets contentEdgeInsets() const { return looksOrNone().contentEdgeInsets; }
    void setContentEdgeInsets(UIEdgeInsets i);
    // The title's and the image's insets move each within its place as the platform
    // does (a centred one by half the difference of opposite insets), keeping its size;
    // the content insets shrink the room both are placed in.
    UIEdgeInsets titleEdgeInsets() const { return looksOrNone().titleEdgeInsets; }
    void setTitleEdgeInsets(UIEdgeInsets i);
    UIEdgeInsets imageEdgeInsets() const { return looksOrNone().imageEdgeInsets; }
    void setImageEdgeInsets(UIEdgeInsets i);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on) { adjustsImageWhenHighlighted_ = on; }

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void describe(Description& d) const override;

protected:
    void stateDidChange() override;
    // A system button's title without a colour of its own follows the tint of the views it
    // lies in: it is looked up again when the button moves or a tint changes.
    void didMoveToSuperview() override;
    void tintColorDidChange() override;

private:
    template <class T>
    static T lookup(const std::map<unsigned, T>& m, unsigned state, T none);
    UIFont titleFont() const;

    UIButtonType type_ = UIButtonType::Custom;
    // The titles, colours and pictures given per state, and the insets. Many buttons are
    // given none (a clear button over a bubble or an avatar), so they are made on the
    // first set.
    struct StateLooks {
        std::map<unsigned, std::optional<std::string>> titles;
        std::map<unsigned, std::optional<UIColor>> titleColors;
        std::map<unsigned, std::optional<UIColor>> titleShadowColors;
        std::map<unsigned, std::shared_ptr<UIImage>> images, backgrounds;
        UIEdgeInsets contentEdgeInsets, titleEdgeInsets, imageEdgeInsets;
    };
    std::unique_ptr<StateLooks> looks_;
    StateLooks& looks();
    const StateLooks& looksOrNone() const;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    bool adjustsImageWhenHighlighted_ = true;
};

} // namespace platform::ui
