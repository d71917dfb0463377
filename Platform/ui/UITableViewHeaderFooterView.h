#pragma once
// A reusable section header or footer with a text label.
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIView.h"

#include <string>

namespace platform::ui {

class UILabel;

class UITableViewHeaderFooterView : public UIView {
public:
    explicit UITableViewHeaderFooterView(std::string reuseIdentifier = "");
    static std::shared_ptr<UITableViewHeaderFooterView> initWithReuseIdentifier(const std::string& id);
    void initialize() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<UIView> contentView() const { return contentView_; }
    // In the system font 14, grey; one line, unless told otherwise (a grouped table's
    // footer note wraps, in the note font).
    std::shared_ptr<UILabel> textLabel();
    std::shared_ptr<UILabel> detailTextLabel();
    // The font of a grouped table's footer note: the platform's 13-point footnote.
    static UIFont noteFont();
    // The height of a text wrapped in a header or footer `width` wide, in the note font
    // unless another is given.
    static double wrappedTextHeight(const std::string& text, double width);
    static double wrappedTextHeight(const std::string& text, double width, const UIFont& font);
    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<UIView>& v);

    virtual void prepareForReuse() {}
    void layoutSubviews() override;
    void describe(Description& d) const override;

private:
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_, backgroundView_;
    std::shared_ptr<UILabel> textLabel_, detailTextLabel_;
};

} // namespace platform::ui
